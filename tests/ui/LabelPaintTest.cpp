/*
 * Renders labels into images and demands equality, pixel by pixel, with a reference drawn another
 * way: a plain QLabel for Label, a QTextLayout for WrappedLabel. configure gives the label under
 * test its font, alignment, size, colour and text, and rendered turns a label into an image at a
 * given pixel ratio. The QTextLayout reference never goes through configure, so it repeats the
 * text colour and the background as constants that have to stay equal on both sides. Labels under
 * test are reused from text to text, so anything kept from an earlier text would show as a
 * difference.
 */
#include "platform/ui/ImageView.h"
#include "platform/text/TextMeasure.h"
#include "platform/ui/Label.h"
#include "platform/ui/WrappedLabel.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace norvalis::ui::test {
namespace {

// `label` alone rendered at `ratio` over a plain background.
QImage rendered(QLabel& label, double ratio)
{
    // Device pixels, rounded: a 50 by 15 label at ratio 1.5 gives 75 by 22.5, so an image of 75 by
    // 23.
    QImage image((QSizeF(label.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Set before rendering, so that the painter works in points and scales to the image's pixels.
    // Without it the label would be drawn at ratio 1 whatever the image's size.
    image.setDevicePixelRatio(ratio);
    // A new QImage has undefined pixels, so comparing two of them needs a fill first.
    image.fill(QColor(12, 38, 81));
    // DrawChildren alone leaves out DrawWindowBackground, so the fill stays visible behind the
    // text.
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void configure(QLabel& label, const QString& text, const QFont& font, Qt::Alignment alignment, QSize size)
{
    label.setAttribute(Qt::WA_DontShowOnScreen);
    label.setFont(font);
    label.setAlignment(alignment);
    label.resize(size);
    QPalette colors = label.palette();
    // laidOutAndDrawn uses the same colour for its pen; changing only one of them breaks the
    // comparison for WrappedLabel.
    colors.setColor(QPalette::WindowText, QColor(250, 250, 200));
    label.setPalette(colors);
    label.setText(text);
}

// The label keeps its text laid out between paints; what it draws must stay QLabel's own
// drawing of the same text, pixel for pixel, at every pixel ratio.
TEST(LabelPaintTest, DrawsItsTextAsQLabelDoesPixelForPixel)
{
    // Besides plain text these hold an ampersand, a tab, a line break, markup that QLabel's
    // default text format detects as rich text, spaces alone and a null string.
    const QString texts[] = {QStringLiteral("INSULATION"), QStringLiteral("x1/2"), QStringLiteral("180°:"),
                             QStringLiteral("25.3"), QStringLiteral("MΩ"), QStringLiteral("Not Connected"),
                             QStringLiteral("0.00 "), QStringLiteral(" 12"), QStringLiteral("R&D"),
                             QStringLiteral("a\tb"), QStringLiteral("two\nlines"), QStringLiteral("<b>rich</b>"),
                             QStringLiteral("a rather long text that does not fit"), QStringLiteral("   "),
                             QString()};
    QFont bold(QStringLiteral("Arial"), 14);
    bold.setBold(true);
    const QFont fonts[] = {QFont(QStringLiteral("Arial"), 20), QFont(QStringLiteral("Arial"), 8), bold};
    const Qt::Alignment alignments[] = {Qt::AlignCenter, Qt::AlignLeft | Qt::AlignVCenter,
                                        Qt::AlignRight | Qt::AlignVCenter, Qt::AlignTop | Qt::AlignLeft,
                                        Qt::AlignBottom | Qt::AlignHCenter};
    // The odd sides matter at ratio 1.5: 37 by 31 becomes 55.5 by 46.5 pixels, rounded to 56 by
    // 47.
    const QSize sizes[] = {QSize(180, 25), QSize(50, 15), QSize(37, 31)};
    // Counts the comparisons in which the reference really showed some text.
    int drawn = 0;
    for (const QFont& font : fonts) {
        for (const Qt::Alignment alignment : alignments) {
            for (const QSize size : sizes) {
                // One label through all the texts: each new text is laid out anew.
                Label label;
                for (const QString& text : texts) {
                    SCOPED_TRACE(text.toStdString() + " " + font.toString().toStdString() + " "
                                 + std::to_string(alignment) + " " + std::to_string(size.width()));
                    QLabel reference;
                    configure(reference, text, font, alignment, size);
                    configure(label, text, font, alignment, size);
                    for (const double ratio : {1.0, 1.5, 2.0}) {
                        const QImage expected = rendered(reference, ratio);
                        ASSERT_EQ(rendered(label, ratio), expected) << ratio;
                        // A second paint draws from the kept layout.
                        ASSERT_EQ(rendered(label, ratio), expected) << ratio;
                        // A textless label with the same settings gives the blank picture. Spaces
                        // and the null string may match it, so the count is checked once at the
                        // end and not for each text.
                        QLabel empty;
                        configure(empty, QString(), font, alignment, size);
                        drawn += expected != rendered(empty, ratio) ? 1 : 0;
                    }
                }
            }
        }
    }
    // Two blank images are equal too; this keeps the test from passing when nothing is drawn at
    // all.
    EXPECT_GT(drawn, 0);
}

// The text as the wrapped label lays it out, drawn by QTextLayout::draw over the same
// background at `offset` points (1 point is half a pixel at 1.5).
QImage laidOutAndDrawn(const QString& text, const QFont& font, Qt::Alignment alignment, QSize size, double ratio,
                       QPoint offset)
{
    // Two extra points each way leave room for the offset of one point. The test's own image has
    // to have the same size, or the images differ whatever they show.
    QImage image((QSizeF(size + QSize(2, 2)) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(12, 38, 81));
    // QTextOption is given the horizontal part only; the vertical centring is worked out by hand
    // when drawing.
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    // Breaks inside a word when no word boundary fits, as with the sixty sevens, which have none.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    const double height = TextMeasure::layOut(layout, size.width(), size.height()).height();
    QPainter painter(&image);
    painter.translate(offset);
    painter.setPen(QColor(250, 250, 200));
    // Set after the translation, so the clip moves with the offset and cuts text that is too tall
    // at the label's edge.
    painter.setClipRect(QRectF(QPointF(0, 0), QSizeF(size)));
    // Centres the block, but never starts above the top: in a height of 46, text 30 high starts at
    // 8, and text 60 high at 0 instead of -7.
    layout.draw(&painter, QPointF(0, std::max(0.0, (size.height() - height) / 2)));
    return image;
}

// The wrapped label draws its kept glyph runs: pixel for pixel what the layout draws, for
// scripts of either direction, fonts falling back, wrapped and cut texts, at every pixel ratio,
// at whole and half pixels.
TEST(LabelPaintTest, AWrappedLabelDrawsItsTextAsItsLayoutDoes)
{
    const QString texts[] = {QStringLiteral("EARTH"),
                             QStringLiteral("Terminal voltage=500,Beeper=OFF,Lock=OFF,Reference=2.0MΩ"),
                             QString(60, u'7'),
                             QStringLiteral("L-PE 230 V +10 % / −6 %"),
                             QStringLiteral("مقاومة العزل 500 V"),
                             QStringLiteral("绝缘电阻 Riso"),
                             QStringLiteral("Ω ≤ 1.09 Ω (B32) µs °"),
                             QStringLiteral("two\nlines")};
    QFont bold(QStringLiteral("helvetica"));
    bold.setPointSizeF(8);
    bold.setBold(true);
    QFont small(QStringLiteral("helvetica"));
    small.setPointSizeF(8);
    const QFont fonts[] = {small, bold, QFont(QStringLiteral("Arial"), 13)};
    const Qt::Alignment alignments[] = {Qt::AlignCenter, Qt::AlignLeft | Qt::AlignVCenter,
                                        Qt::AlignRight | Qt::AlignVCenter};
    for (const QFont& font : fonts) {
        for (const Qt::Alignment alignment : alignments) {
            // One label goes through all the texts of a font and alignment, so glyph runs kept
            // from the previous text must be replaced.
            WrappedLabel label;
            for (const QString& text : texts) {
                SCOPED_TRACE(text.toStdString() + " " + font.toString().toStdString() + " " + std::to_string(alignment));
                configure(label, text, font, alignment, QSize(61, 46));
                for (const double ratio : {1.0, 1.5, 2.0}) {
                    // One point is 1.5 pixels at ratio 1.5, which gives the half pixel position;
                    // at 1.0 and 2.0 both offsets fall on whole pixels.
                    for (const QPoint offset : {QPoint(0, 0), QPoint(1, 1)}) {
                        // 63 by 48 is the label's 61 by 46 plus the two points that
                        // laidOutAndDrawn adds; change them together.
                        QImage image((QSizeF(63, 48) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
                        image.setDevicePixelRatio(ratio);
                        image.fill(QColor(12, 38, 81));
                        label.render(&image, offset, QRegion(), QWidget::DrawChildren);
                        ASSERT_EQ(image, laidOutAndDrawn(text, font, alignment, label.size(), ratio, offset))
                            << ratio << " " << offset.x();
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace norvalis::ui::test
