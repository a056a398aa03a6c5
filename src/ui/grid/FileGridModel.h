#pragma once

#include "engine/store/FileList.h"
#include "ui/grid/CellCache.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QTimer>

#include <cstddef>
#include <memory>
#include <vector>

class ListChangeInbox;

// The grid's view of the file list: six columns, one row per entry, each cell read from the
// store when the view asks for it, so a million rows cost no more than the rows on screen; the
// cells read are kept until the store says their row changed, so repainting waits for no lock.
// Edits go to the store. The store's change notices reach the model through a ListChangeInbox; the
// model applies them on the user-interface thread only, and drops those of an older generation
// than the one it shows.
class FileGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FileGridModel(std::shared_ptr<talvik::FileList> list, QObject* parent = nullptr);
    ~FileGridModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The generation of the list the model shows.
    talvik::ListGeneration Generation() const { return ShownGeneration; }

    // Applies the waiting change notices now, instead of when their event arrives.
    void ApplyWaitingChanges();
    // Applies change notices, oldest first. Those of an older generation than the list shown
    // are dropped: a worker's notice can arrive after the list it wrote to was replaced.
    void ApplyChanges(const std::vector<talvik::ListChange>& changes);

signals:
    // Rows were added to the list; count is the number of rows it now holds.
    void RowsListed(std::size_t count);

protected:
    bool event(QEvent* event) override;

private:
    void ApplyChange(const talvik::ListChange& change);
    void OnChangesWaiting();

    std::shared_ptr<talvik::FileList> List;
    std::shared_ptr<ListChangeInbox> Inbox;
    talvik::ListGeneration ShownGeneration;
    int Rows = 0;
    mutable CellCache Cache;
    // Notices are applied at most once a frame: rows found in quick succession then cost one
    // repaint of the grid, not one for every block of rows.
    QElapsedTimer SinceApplied;
    QTimer NextApply;
};
