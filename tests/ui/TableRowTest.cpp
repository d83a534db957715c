#include "platform/ui/Colors.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/VerdictTint.h"
#include "platform/ui/View.h"
#include "platform/ui/WrappedLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

namespace norvalis::ui::test {
namespace {

const std::vector<QRect> kRules = {{50, 0, 1, 29}, {95, 0, 1, 29}, {0, 0, 320, 1}, {0, 28, 320, 1}, {269, 3, 1, 7}};

// `row` drawn at `ratio` into a picture of `size` points over a gradient from the top left to
// `end`, `offset` points in, whole or only in `part`.
QImage overAGradient(QWidget& row, double ratio, QSize size, QPointF end, QPoint offset, const QRegion& part)
{
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QLinearGradient behind(QPointF(0, 0), end);
    behind.setColorAt(0, QColor(240, 244, 250));
    behind.setColorAt(1, QColor(30, 60, 120));
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(QRectF(QPointF(0, 0), QSizeF(size)), behind);
    row.render(&image, offset, part, QWidget::DrawChildren);
    return image;
}

// A row of two labels and its rules (filled subviews or the row's own), drawn at `ratio` over
// a gradient, whole or only in `part`.
QImage rendered(bool ownRules, double ratio, const QRegion& part = QRegion())
{
    TableRow row(QStringLiteral("Cell"));
    row.setAttribute(Qt::WA_DontShowOnScreen);
    row.resize(320, 29);
    for (const int x : {0, 51}) {
        auto* label = new Label(QStringLiteral("S_%1").arg(x), &row);
        View::setFrame(*label, x, 1, 44, 27);
        label->setAlignment(Qt::AlignCenter);
    }
    if (ownRules) {
        row.setRules(kRules, Colors::tableRule());
    } else {
        for (const QRect& rule : kRules)
            View::filled(row, QRectF(rule), Colors::tableRule());
    }
    return overAGradient(row, ratio, row.size(), QPointF(320, 29), QPoint(), part);
}

// Rules the row draws itself look as filled subviews in their place, pixel for pixel, at every
// pixel ratio, whether the row is painted whole or in part.
TEST(TableRowTest, RulesDrawnByTheRowLookAsFilledSubviews)
{
    for (const double ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage expected = rendered(false, ratio);
        EXPECT_EQ(rendered(true, ratio), expected);
        const QRegion part = QRegion(40, 0, 70, 10) + QRegion(260, 5, 30, 24);
        EXPECT_EQ(rendered(true, ratio, part), rendered(false, ratio, part));
        // The rules are drawn: their grey stands on the first pixel of each.
        EXPECT_EQ(expected.pixelColor(QPoint(50, 10) * ratio), Colors::tableRule());
    }
}

struct CellCase {
    const char* name;
    QString text;
    Qt::Alignment alignment;
    QRect frame;
    bool tinted;
};

// Short, wrapped, empty, blank, long without a blank to break at (cut at the cell's height),
// left and right aligned, a tinted cell with and without text, and ink reaching past the cell.
const std::vector<CellCase>& cellCases()
{
    static const std::vector<CellCase> cases = {
        {"short", QStringLiteral("EARTH"), Qt::AlignCenter, {0, 1, 50, 38}, false},
        {"wrapped", QStringLiteral("L-PE 230 V +10 % / −6 % 50 Hz"), Qt::AlignCenter, {51, 1, 44, 38}, false},
        {"empty", QString(), Qt::AlignCenter, {96, 1, 61, 38}, false},
        {"tinted", QStringLiteral("216.1 V FAIL"), Qt::AlignCenter, {158, 1, 60, 38}, true},
        {"long", QString(60, u'7'), Qt::AlignCenter, {219, 1, 50, 38}, false},
        {"blank", QStringLiteral(" "), Qt::AlignCenter, {270, 1, 50, 38}, false},
        {"left", QStringLiteral("Loose neutral"), Qt::AlignLeft | Qt::AlignVCenter, {0, 40, 100, 18}, false},
        {"right", QStringLiteral("12:31:07"), Qt::AlignRight | Qt::AlignVCenter, {101, 40, 100, 18}, false},
        {"tinted blank", QString(), Qt::AlignCenter, {202, 40, 118, 18}, true},
        // Ink past the cell, which the cell's clip cuts: lines below it, a letter wider than it,
        // overhanging letters at its edges.
        {"cut", QString(30, u'W'), Qt::AlignCenter, {0, 60, 40, 15}, false},
        {"narrow", QStringLiteral("W"), Qt::AlignCenter, {60, 60, 5, 15}, false},
        {"edges", QStringLiteral("jfWj fj"), Qt::AlignLeft | Qt::AlignVCenter, {80, 61, 24, 18}, false},
        {"edges right", QStringLiteral("fWfjf"), Qt::AlignRight | Qt::AlignVCenter, {120, 61, 22, 18}, false},
    };
    return cases;
}

// A row of wrapped cells (shown subviews, or cells the row draws) drawn at `ratio` over a
// gradient, `offset` points into the picture (1 point is half a pixel at 1.5), whole or in `part`.
// `shift` moves what the row draws by that many pixels, to show that the comparison sees it.
QImage cellsRendered(bool drawnByRow, double ratio, QPoint offset, const QRegion& part = QRegion(), double shift = 0)
{
    TableRow row(QStringLiteral("Cell"));
    row.setAttribute(Qt::WA_DontShowOnScreen);
    row.resize(320, 84);
    row.setRules(kRules, Colors::tableRule());
    QFont font(QStringLiteral("helvetica"));
    font.setPointSizeF(8);
    for (const CellCase& cell : cellCases()) {
        auto* label = new WrappedLabel(&row);
        label->setFont(font);
        label->setAlignment(cell.alignment);
        label->setText(cell.text);
        View::setFrame(*label, QRectF(cell.frame).translated(shift / ratio, 0));
        if (cell.tinted)
            VerdictTint::apply(*label, "FAIL", "U L-PE");
        if (drawnByRow)
            row.drawCell(*label);
    }
    return overAGradient(row, ratio, row.size() + QSize(2, 2), QPointF(0, 62), offset, part);
}

// Cells the row draws itself look as the same labels shown as subviews, pixel for pixel, at
// every pixel ratio, at whole and half pixels, painted whole or in part.
TEST(TableRowTest, CellsDrawnByTheRowLookAsShownLabels)
{
    const QRegion part = QRegion(40, 0, 70, 12) + QRegion(150, 20, 100, 30);
    for (const double ratio : {1.0, 1.5, 2.0}) {
        for (const QPoint offset : {QPoint(0, 0), QPoint(1, 1)}) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << " offset " << offset.x());
            const QImage expected = cellsRendered(false, ratio, offset);
            EXPECT_EQ(cellsRendered(true, ratio, offset), expected);
            EXPECT_EQ(cellsRendered(true, ratio, offset, part), cellsRendered(false, ratio, offset, part));
            EXPECT_NE(cellsRendered(true, ratio, offset, QRegion(), 1), expected) << "a pixel's shift is seen";
        }
    }
}

// A drawn cell stays hidden but keeps what it reads as: its text, tool tip and description, to
// assistive technology a visible text while its row is shown.
TEST(TableRowTest, ADrawnCellKeepsItsTextTipAndAccessibleText)
{
    TableRow row(QStringLiteral("Cell"));
    row.setAttribute(Qt::WA_DontShowOnScreen);
    row.resize(320, 30);
    auto* cell = new WrappedLabel(&row);
    cell->setText(QStringLiteral("216.1 V"));
    View::setFrame(*cell, 158, 1, 60, 28);
    VerdictTint::apply(*cell, "FAIL", "U L-PE");
    row.drawCell(*cell);
    row.show();
    EXPECT_FALSE(cell->isVisible()) << "painted by the row, not on its own";
    EXPECT_EQ(cell->toolTip(), QStringLiteral("FAIL: U L-PE"));
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(cell);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::StaticText);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("216.1 V"));
    EXPECT_EQ(read->text(QAccessible::Description), QStringLiteral("FAIL: U L-PE"));
    EXPECT_FALSE(read->state().invisible);
    // Hovering the cell shows its tip, as over a shown label.
    QHelpEvent hover(QEvent::ToolTip, QPoint(170, 10), row.mapToGlobal(QPoint(170, 10)));
    QApplication::sendEvent(&row, &hover);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("FAIL: U L-PE"));
    QToolTip::hideText();
    row.hide();
    EXPECT_TRUE(read->state().invisible);
}

} // namespace
} // namespace norvalis::ui::test
