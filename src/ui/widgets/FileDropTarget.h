#pragma once

#include <QObject>
#include <QWidget>

#include <string>
#include <vector>

// Takes the folders and files dropped on its widgets (the grid's areas) and reports their local
// paths, in the order of the drop. It reads the drop's "text/uri-list" itself, so a path whose
// name is not UTF-8 arrives as its bytes. Addresses that are not local files are ignored. The
// drop is always taken as a copy, so the program the drag came from never deletes what it sent.
class FileDropTarget : public QObject {
    Q_OBJECT
public:
    explicit FileDropTarget(QWidget* area);

    // Takes the drops on one more widget.
    void AddArea(QWidget* area);

signals:
    void FilesDropped(const std::vector<std::string>& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
