#include "UiTestSupport.h"

#include "platform/text/TextMeasure.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Table.h"
#include "platform/ui/TableDataSource.h"
#include "platform/ui/TableRow.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QFontInfo>
#include <QImage>
#include <QFontMetricsF>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace norvalis::ui::test {
namespace {

class ControlsTest : public UiTest {
protected:
    // A shown root screen to put controls on.
    Screen& shownScreen() { return showRoot<Screen>(); }
};

TEST_F(ControlsTest, HiddenLabelKeepsItsTextAndAbsentTextIsBlank)
{
    Label label;
    label.setOptionalText(std::string("25.3 MΩ"));
    label.hide();
    EXPECT_EQ(label.utf8Text(), "25.3 MΩ");
    label.show();
    EXPECT_EQ(label.utf8Text(), "25.3 MΩ");
    label.setOptionalText(std::nullopt);
    EXPECT_EQ(label.text(), QString());
}

TEST_F(ControlsTest, ShrinkToFitShrinksOnlyTextsTooWideForTheLabel)
{
    // Shown, since a hidden widget learns of a new frame only when it is shown.
    Label& label = *new Label(&shownScreen());
    label.show();
    View::setFrame(label, 0, 0, 70, 20);
    label.setFont(Fonts::named("Arial", 17));
    label.setShrinkToFit(true);

    label.setText("OK");
    EXPECT_EQ(QFontInfo(label.font()).pixelSize(), 17);

    label.setText("Not Connected");
    EXPECT_LT(QFontInfo(label.font()).pixelSize(), 17);
    EXPECT_LE(QFontMetricsF(label.font()).horizontalAdvance(label.text()), 70.0);
    EXPECT_EQ(QFontInfo(label.nominalFont()).pixelSize(), 17);

    // Wider again: the text fits at the set size.
    View::setFrame(label, 0, 0, 300, 20);
    EXPECT_EQ(QFontInfo(label.font()).pixelSize(), 17);

    // Without shrink-to-fit the set font stays.
    label.setShrinkToFit(false);
    View::setFrame(label, 0, 0, 70, 20);
    EXPECT_EQ(QFontInfo(label.font()).pixelSize(), 17);
}

TEST_F(ControlsTest, HighlightedLabelUsesTheHighlightColour)
{
    Label label;
    label.setTextColor(Qt::white);
    label.setHighlightedTextColor(Qt::yellow);
    label.setHighlighted(true);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::yellow));
    label.setHighlighted(false);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(ControlsTest, ButtonActionsFollowPressAndRelease)
{
    Screen& screen = shownScreen();
    auto* button = new Button(&screen);
    View::setFrame(*button, 108, 100, 102, 56);
    button->show();
    std::vector<std::string> fired;
    button->onTouchDown([&] { fired.push_back("down"); });
    button->onTouchUpInside([&] { fired.push_back("up inside"); });

    press(*button, {50, 28});
    EXPECT_EQ(fired, (std::vector<std::string>{"down"}));
    release(*button, {50, 28});
    EXPECT_EQ(fired, (std::vector<std::string>{"down", "up inside"}));

    // Released outside the button: no touch-up-inside.
    fired.clear();
    press(*button, {50, 28});
    move(*button, {50, 200});
    release(*button, {50, 200});
    EXPECT_EQ(fired, (std::vector<std::string>{"down"}));

    // A replaced action is the only one that runs.
    fired.clear();
    button->onTouchUpInside([&] { fired.push_back("replaced"); });
    click(*button, {10, 10});
    EXPECT_EQ(fired, (std::vector<std::string>{"down", "replaced"}));
}

TEST_F(ControlsTest, TextMeasureWrapsAtWordsAndCapsTheHeight)
{
    const QFont font = Fonts::named("helvetica", 8);
    const double line = QFontMetricsF(font).height();
    const QString longText = "x1/2 0° :15ms,x1/2 180°:16ms,x1  0° :20ms,L-PE=230V,N-PE=0V";

    const QSizeF shortSize = TextMeasure::size("25.3MΩ,512V", font, 60, 300);
    EXPECT_LE(shortSize.height(), std::ceil(line) + 1);
    EXPECT_LE(shortSize.width(), 60);

    const QSizeF wrapped = TextMeasure::size(longText, font, 60, 300);
    EXPECT_GT(wrapped.height(), 3 * line);
    EXPECT_LE(wrapped.width(), 60);

    EXPECT_EQ(TextMeasure::size(longText, font, 60, 25).height(), 25);
    // A word wider than the width breaks inside the word.
    const QSizeF word = TextMeasure::size(QString(40, 'W'), font, 60, 300);
    EXPECT_LE(word.width(), 60);
    EXPECT_GT(word.height(), line);
    EXPECT_EQ(TextMeasure::size("", font, 60, 300), QSizeF(0, 0));
}

TEST_F(ControlsTest, NamedFontsResolveToLiberationSansAtPointSizes)
{
    for (const char* family : {"Arial", "helvetica", "Helvetica"}) {
        const QFont font = Fonts::named(family, 14);
        EXPECT_EQ(QFontInfo(font).family(), "Liberation Sans") << family;
        EXPECT_EQ(QFontInfo(font).pixelSize(), 14) << family;
    }
}

TEST_F(ControlsTest, ColoursAndBackgrounds)
{
    const QColor highlight = Colors::rgb(39, 121, 205);
    EXPECT_EQ(highlight, QColor(39, 121, 205));
    EXPECT_EQ(Colors::rgb(69, 94, 149, 0.5).alpha(), 128);

    QWidget view;
    View::setBackground(view, highlight);
    EXPECT_TRUE(view.autoFillBackground());
    EXPECT_EQ(view.palette().color(QPalette::Window), highlight);
    View::setBackground(view, Colors::clear());
    EXPECT_FALSE(view.autoFillBackground());
}

// A table's viewport paints Base and Text; the views of its rows keep the colours they were given.
class ColouredRow : public TableDataSource {
public:
    int numberOfRows(Table&) override { return 1; }
    TableRow* rowAt(Table&, int) override
    {
        auto* row = new TableRow(QStringLiteral("Cell"));
        label = new Label(QStringLiteral("MMMM"), row);
        label->setGeometry(0, 0, 100, 40);
        View::setBackground(*label, Colors::rgb(69, 94, 149));
        label->setTextColor(Qt::white);
        rule = View::filled(*row, QRectF(0, 42, 100, 2), Colors::rgb(108, 108, 108));
        return row;
    }
    Label* label = nullptr;
    QWidget* rule = nullptr;
};

TEST_F(ControlsTest, ColoursHoldInsideATableRow)
{
    Screen& screen = shownScreen();
    ColouredRow rows;
    auto* table = new Table(&screen);
    table->setGeometry(0, 0, 200, 100);
    table->setRowHeight(44);
    table->setDataSource(&rows);
    table->show();
    table->reloadData();
    ASSERT_NE(rows.label, nullptr);

    const QImage labelImage = rows.label->grab().toImage();
    EXPECT_EQ(QColor(labelImage.pixel(2, 2)), Colors::rgb(69, 94, 149));
    // Light text on the blue: some pixel of the text is far lighter than the background.
    int lightest = 0;
    for (int y = 0; y < labelImage.height(); ++y)
        for (int x = 0; x < labelImage.width(); ++x)
            lightest = std::max(lightest, QColor(labelImage.pixel(x, y)).red());
    EXPECT_GT(lightest, 200) << "the text is drawn in the label's colour";
    EXPECT_EQ(QColor(rows.rule->grab().toImage().pixel(5, 0)), Colors::rgb(108, 108, 108));
}

TEST_F(ControlsTest, FramesRoundTheirEdgesSoNeighboursTile)
{
    // Two neighbours of 10.4 points: no gap and no overlap between them.
    const QRect left = View::rectFor(QRectF(0, 0, 10.4, 5));
    const QRect right = View::rectFor(QRectF(10.4, 0, 10.4, 5));
    EXPECT_EQ(left.right() + 1, right.left());
    EXPECT_EQ(right.right() + 1, 21);
    EXPECT_EQ(View::rectFor(QRectF(0, 566.5, 320, 2.4)), QRect(0, 567, 320, 2));
}

TEST_F(ControlsTest, TagsFindSubviews)
{
    QWidget row;
    auto* inner = new QWidget(&row);
    auto* label = new Label(inner);
    View::setTag(*label, 4);
    EXPECT_EQ(View::viewWithTag(row, 4), label);
    EXPECT_EQ(View::viewWithTag(row, 5), nullptr);
}

class ReturnRecorder : public TextFieldDelegate {
public:
    bool textFieldShouldReturn(TextField& field) override
    {
        returned.push_back(field.text());
        field.resignFirstResponder();
        return true;
    }
    QStringList returned;
};

TEST_F(ControlsTest, ReturnKeyGoesToTheTextFieldDelegate)
{
    Screen& screen = shownScreen();
    auto* field = new TextField(&screen);
    field->setPlaceholder("project");
    ReturnRecorder recorder;
    field->setTextFieldDelegate(&recorder);
    field->show();
    field->setFocus();
    QTest::keyClicks(field, "Site 4");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(recorder.returned, QStringList{"Site 4"});
    EXPECT_EQ(field->placeholder(), "project");
    EXPECT_FALSE(field->hasFocus());
}

} // namespace
} // namespace norvalis::ui::test
