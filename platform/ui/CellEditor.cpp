#include "platform/ui/CellEditor.h"

#include "platform/ui/FocusFrame.h"

#include "platform/ui/Table.h"
#include "platform/ui/TableRow.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace norvalis::ui {

namespace {

// The line edit itself: Escape and losing the focus drop, Enter keeps.
class CellLineEdit : public QLineEdit {
public:
    CellLineEdit(QWidget* parent, std::function<void(bool keep)> done) : QLineEdit(parent), done_(std::move(done)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            finish(false);
        } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            finish(true);
        } else {
            QLineEdit::keyPressEvent(event);
        }
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        finish(false);
    }

private:
    void finish(bool keep)
    {
        if (!done_)
            return;
        auto done = std::move(done_);
        done_ = nullptr;
        done(keep);
    }

    std::function<void(bool keep)> done_;
};

} // namespace

CellEditor::CellEditor(Table& table, CellOf cellOf, TextOf textOf, Keep keep)
    : QObject(&table), table_(table), viewport_(table.viewport()), cellOf_(std::move(cellOf)), textOf_(std::move(textOf)), keep_(std::move(keep))
{
    table_.installEventFilter(this);
    viewport_->installEventFilter(this);
}

bool CellEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &table_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The table selects the highlighted row on Enter; rowSelected() then opens the editor.
        enterPressed_ = key == Qt::Key_Return || key == Qt::Key_Enter;
    } else if (watched == viewport_ && event->type() == QEvent::MouseButtonDblClick) {
        // The row under the click (whatever of it is on top there), then whether the click is
        // inside the row's editable cell.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const int row = rowOf(table_.viewport()->childAt(at));
        QWidget* cell = row >= 0 ? cellOf_(row) : nullptr;
        if (cell && cell->rect().contains(cell->mapFrom(table_.viewport(), at)) && open(row))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void CellEditor::rowSelected(int row)
{
    const bool byEnter = enterPressed_;
    enterPressed_ = false;
    if (byEnter)
        open(row);
}

int CellEditor::rowOf(QWidget* widget) const
{
    for (; widget && widget != table_.viewport(); widget = widget->parentWidget())
        if (auto* row = qobject_cast<TableRow*>(widget))
            for (int i = 0; i < table_.numberOfRows(); ++i)
                if (table_.visibleRow(i) == row)
                    return i;
    return -1;
}

bool CellEditor::open(int row)
{
    QWidget* cell = row >= 0 && row < table_.numberOfRows() ? cellOf_(row) : nullptr;
    if (!cell || !cell->parentWidget())
        return false;
    close(false);
    row_ = row;
    auto* editor = new CellLineEdit(cell->parentWidget(), [this](bool keep) { close(keep); });
    editor->setObjectName(QStringLiteral("cellEditor"));
    editor->setAccessibleName(QStringLiteral("Comments"));
    editor->setFont(cell->font());
    editor->setFrame(false);
    FocusFrame::install(*editor);
    // The stored blank of a capture never commented opens as an empty editor.
    const QString text = textOf_(row);
    editor->setText(text.trimmed().isEmpty() ? QString() : text);
    editor->setGeometry(cell->geometry());
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
    editor_ = editor;
    return true;
}

void CellEditor::close(bool keep)
{
    QLineEdit* editor = editor_;
    if (!editor)
        return;
    const int row = row_;
    const QString text = editor->text();
    editor_ = nullptr;
    row_ = -1;
    // Enter and Escape give the keyboard back to the table; a click elsewhere keeps its focus.
    const bool hadFocus = editor->hasFocus();
    editor->hide();
    editor->deleteLater();
    if (hadFocus)
        table_.setFocus(Qt::OtherFocusReason);
    if (keep)
        keep_(row, text);
}

} // namespace norvalis::ui
