#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>

#include <functional>

namespace norvalis::ui {

class Table;

// A one-line editor over one cell of a table's rows: a double-click on the cell, or Enter on
// the row chosen with the keyboard, opens it over the cell with the cell's text; Enter keeps
// the text (the owner stores it), Escape or leaving the editor drops it.
class CellEditor : public QObject {
    Q_OBJECT
public:
    // The cell of a row that can be edited (nullptr when the row has none) and its text.
    using CellOf = std::function<QWidget*(int row)>;
    using TextOf = std::function<QString(int row)>;
    // Called with the row and the text when Enter keeps it.
    using Keep = std::function<void(int row, const QString& text)>;

    CellEditor(Table& table, CellOf cellOf, TextOf textOf, Keep keep);

    // From the table's didSelectRow: opens the editor when Enter chose the row.
    void rowSelected(int row);
    // Opens the editor over the row's cell; false when the row has no cell in view.
    bool open(int row);
    // The open editor, or nullptr.
    QLineEdit* editor() const { return editor_; }
    int editingRow() const { return row_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int rowOf(QWidget* widget) const;
    void close(bool keep);

    Table& table_;
    // The table's viewport, kept: the filter also sees the events the viewport gets while the
    // table is being destroyed, when the table can no longer be asked for it.
    QWidget* viewport_;
    CellOf cellOf_;
    TextOf textOf_;
    Keep keep_;
    QPointer<QLineEdit> editor_;
    int row_ = -1;
    bool enterPressed_ = false;
};

} // namespace norvalis::ui
