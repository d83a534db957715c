#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

namespace norvalis::ui::test {
namespace {

// `label` alone rendered at `ratio` over a plain background.
QImage rendered(QLabel& label, double ratio)
{
    QImage image((QSizeF(label.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(12, 38, 81));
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
    colors.setColor(QPalette::WindowText, QColor(250, 250, 200));
    label.setPalette(colors);
    label.setText(text);
}

// The label keeps its text laid out between paints; what it draws must stay QLabel's own
// drawing of the same text, pixel for pixel, at every pixel ratio.
TEST(LabelPaintTest, DrawsItsTextAsQLabelDoesPixelForPixel)
{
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
    const QSize sizes[] = {QSize(180, 25), QSize(50, 15), QSize(37, 31)};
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
                        QLabel empty;
                        configure(empty, QString(), font, alignment, size);
                        drawn += expected != rendered(empty, ratio) ? 1 : 0;
                    }
                }
            }
        }
    }
    EXPECT_GT(drawn, 0);
}

} // namespace
} // namespace norvalis::ui::test
