#pragma once

#include <QStyledItemDelegate>

// Lays out the entries of a list two pixels taller than the style would: the language lists'
// entries stand a little apart, easier to pick.
class TallerItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(0, 2);
    }
};
