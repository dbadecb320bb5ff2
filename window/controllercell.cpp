#include "controllercell.h"

#include "controllers.h"
#include "utf8.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// The names the box offers, in the order of the controllers, then "fixed".
QStringList Names() {
    QStringList names;
    for (const calc::controllers::Description& d : calc::controllers::All()) names << FromUtf8(d.name);
    names << "fixed";
    return names;
}

}  // namespace

QWidget* ControllerCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* box = new QComboBox(parent);
    box->setObjectName("ControllerEditor");
    box->setEditable(true);
    // The list is a choice, not a record of what was typed.
    box->setInsertPolicy(QComboBox::NoInsert);
    // A name typed in full stays as typed: no completion adds to it.
    box->setCompleter(nullptr);
    box->addItems(Names());
    for (const calc::controllers::Description& d : calc::controllers::All()) {
        box->setItemData(static_cast<int>(d.kind), FromUtf8(d.title), Qt::ToolTipRole);
    }
    // A controller picked from the list is the cell's at once, as a typed
    // name is on Return.
    connect(box, &QComboBox::activated, this, &ControllerCellDelegate::CommitAndClose);
    return box;
}

void ControllerCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* box = static_cast<QComboBox*>(editor);
    box->setEditText(index.data(Qt::EditRole).toString());
    box->lineEdit()->selectAll();
}

void ControllerCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
}

void ControllerCellDelegate::CommitAndClose() {
    auto* box = qobject_cast<QComboBox*>(sender());
    if (box == nullptr) return;
    emit commitData(box);
    emit closeEditor(box, QAbstractItemDelegate::SubmitModelCache);
}

QSize ControllerCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QSize cell = QStyledItemDelegate::sizeHint(option, index);
    int text = 0;
    for (const QString& name : Names()) text = std::max(text, option.fontMetrics.horizontalAdvance(name));
    QStyleOptionComboBox box;
    box.editable = true;
    box.fontMetrics = option.fontMetrics;
    const QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    const QSize want =
        style->sizeFromContents(QStyle::CT_ComboBox, &box, QSize(text, option.fontMetrics.height()), option.widget);
    return {std::max(cell.width(), want.width()), cell.height()};
}
