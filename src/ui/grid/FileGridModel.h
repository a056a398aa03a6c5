#pragma once

#include "engine/applying/NamePreview.h"
#include "engine/store/FileList.h"
#include "ui/grid/CellCache.h"
#include "ui/widgets/CallChannel.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class ListChangeInbox;

// The grid's view of the file list: the list's six columns and "新文件名", the name each row's
// entry will get, one row per entry, each cell read from the store when the view asks for it, so a
// million rows cost no more than the rows on screen; the cells read are kept until the store says
// their row changed, so repainting waits for no lock. Edits go to the store. The store's change
// notices reach the model through a ListChangeInbox, at most once a frame; the model applies them
// on the user-interface thread only, and drops those of an older generation than the one it shows.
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

    // The column of the new names, after the list's own.
    static constexpr int NewNameColumn = static_cast<int>(talvik::GridColumnCount);

    // The template the new names are composed with.
    void SetNameTemplate(const std::string& nameTemplate);
    // The rows whose new names the last check of the whole list found a problem with; shown in
    // red while the row's new name is still the one checked.
    void SetNameProblems(talvik::ListGeneration generation,
        std::shared_ptr<const std::unordered_map<std::size_t, talvik::RowPreview>> problems);

    // The generation of the list the model shows.
    talvik::ListGeneration Generation() const { return ShownGeneration; }

    // Applies the waiting change notices now, instead of at the next frame.
    void ApplyWaitingChanges();
    // Applies change notices, oldest first. Those of an older generation than the list shown
    // are dropped: a worker's notice can arrive after the list it wrote to was replaced.
    void ApplyChanges(const std::vector<talvik::ListChange>& changes);

signals:
    // Rows were added to the list; count is the number of rows it now holds.
    void RowsListed(std::size_t count);
    // The user changed a cell of a row (1 is the first row).
    void CellEdited(std::size_t row, talvik::FileColumn column);
    // Rows were listed, changed or replaced: their new names may be different.
    void NamesChanged();

private:
    void ApplyChange(const talvik::ListChange& change);
    QVariant NewNameData(std::size_t row, int role) const;
    // The row's cell of the new name: from the row alone, or the problem the check found.
    talvik::RowPreview NewNameOf(std::size_t row) const;
    void NewNamesChanged();

    std::shared_ptr<talvik::FileList> List;
    // The list's notices come back through it.
    CallChannel Back;
    std::shared_ptr<ListChangeInbox> Inbox;
    talvik::ListGeneration ShownGeneration;
    int Rows = 0;
    mutable CellCache Cache;
    std::string Template;
    talvik::ListGeneration ProblemsGeneration;
    std::shared_ptr<const std::unordered_map<std::size_t, talvik::RowPreview>> Problems;
};
