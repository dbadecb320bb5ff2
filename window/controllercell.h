#pragma once
// The network planner's controller cell: edited in a box that lists the
// controllers a node can be (and "fixed" for a node known by its rate and
// sample point) and still takes any text typed, so that what was typed is
// read, and refused with its reason, as before.

#include <QStyledItemDelegate>

class ControllerCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // Wide enough for the box with the longest name, so that the column
    // sized to its contents holds the box when it opens.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void CommitAndClose();
};
