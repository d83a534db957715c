/*
 * Makes the colours and pattern brushes that the screens use, from plain numbers or an image name.
 */
#include "platform/ui/Colors.h"

#include "platform/ui/Images.h"

namespace norvalis::ui {

QColor Colors::rgb(int red, int green, int blue, double alpha)
{
    // Dividing by 255.0f keeps the fraction: 108 gives about 0.42, where integer division would
    // give 0.
    return QColor::fromRgbF(red / 255.0f, green / 255.0f, blue / 255.0f,
                            static_cast<float>(alpha));
}

QColor Colors::white(double whiteness, double alpha)
{
    const auto w = static_cast<float>(whiteness);
    return QColor::fromRgbF(w, w, w, static_cast<float>(alpha));
}

QColor Colors::clear()
{
    return QColor(Qt::transparent);
}

QColor Colors::tableHeader()
{
    return rgb(69, 94, 149);
}

QColor Colors::tableRule()
{
    return rgb(108, 108, 108);
}

QBrush Colors::pattern(const QString& imageName)
{
    const QPixmap image = Images::named(imageName);
    // Without an image the brush is NoBrush, which fills nothing.
    if (image.isNull())
        return QBrush(Qt::NoBrush);
    return QBrush(image);
}

} // namespace norvalis::ui
