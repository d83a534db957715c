#include "platform/ui/Images.h"

#include "platform/Log.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <cmath>

namespace norvalis::ui {

namespace {
struct Entry {
    QPixmap pixmap;
    QSizeF size;
};

QHash<QString, Entry>& cache()
{
    static QHash<QString, Entry> entries;
    return entries;
}

// A length of the root element in points: plain numbers, "px" and "pt" all count as points,
// since the artwork is drawn on a point grid. 0 for anything else.
double points(QStringView text)
{
    QStringView number = text.trimmed();
    if (number.endsWith(u"pt") || number.endsWith(u"px"))
        number.chop(2);
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok && value > 0.0 ? value : 0.0;
}

// The natural size from the root element's width and height, else from its viewBox.
QSizeF naturalSizeOf(const QByteArray& svg, const QSvgRenderer& renderer)
{
    QXmlStreamReader reader(svg);
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    const auto attributes = reader.attributes();
    const QSizeF given(points(attributes.value(QLatin1String("width"))), points(attributes.value(QLatin1String("height"))));
    if (given.width() > 0.0 && given.height() > 0.0)
        return given;
    const QRectF box = renderer.viewBoxF();
    return box.isValid() ? box.size() : QSizeF(renderer.defaultSize());
}

double pixelRatio()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

QPixmap render(QSvgRenderer& renderer, QSizeF size)
{
    const double ratio = pixelRatio();
    QPixmap pixmap(std::max(1, static_cast<int>(std::ceil(size.width() * ratio))),
                   std::max(1, static_cast<int>(std::ceil(size.height() * ratio))));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), size * ratio));
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

Entry load(const QString& name)
{
    const QString path = Images::resourcePath(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Log::line("image \"" + name.toStdString() + "\" not found (" + path.toStdString() + ")");
        return {};
    }
    const QByteArray svg = file.readAll();
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        Log::line("image \"" + name.toStdString() + "\" is not a valid SVG (" + path.toStdString()
                  + ")");
        return {};
    }
    const QSizeF size = naturalSizeOf(svg, renderer);
    return {render(renderer, size), size};
}

const Entry& entry(const QString& name)
{
    auto found = cache().find(name);
    if (found == cache().end())
        found = cache().insert(name, load(name));
    return *found;
}
} // namespace

QPixmap Images::named(const QString& name)
{
    if (name.isEmpty())
        return {};
    return entry(name).pixmap;
}

QSizeF Images::naturalSize(const QString& name)
{
    if (name.isEmpty())
        return {};
    return entry(name).size;
}

QString Images::resourcePath(const QString& name)
{
    QString file = name;
    if (file.endsWith(QLatin1String(".png")))
        file.chop(4);
    if (!file.endsWith(QLatin1String(".svg")))
        file += QLatin1String(".svg");
    return QStringLiteral(":/images/") + file;
}

void Images::clearCache()
{
    cache().clear();
}

} // namespace norvalis::ui
