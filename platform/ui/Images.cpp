#include "platform/ui/Images.h"

#include "platform/Log.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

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

// Drawn into an image, which any thread may paint on; the pixmap made of it on the main thread
// holds the same pixels.
QImage render(QSvgRenderer& renderer, QSizeF size, double ratio)
{
    QImage image(std::max(1, static_cast<int>(std::ceil(size.width() * ratio))),
                 std::max(1, static_cast<int>(std::ceil(size.height() * ratio))), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), size * ratio));
    painter.end();
    image.setDevicePixelRatio(ratio);
    return image;
}

struct Drawing {
    QImage image; // null: missing or broken
    QSizeF size;
    std::string problem;
};

Drawing draw(const QString& name, double ratio)
{
    const QString path = Images::resourcePath(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, {}, "image \"" + name.toStdString() + "\" not found (" + path.toStdString() + ")"};
    const QByteArray svg = file.readAll();
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {{}, {}, "image \"" + name.toStdString() + "\" is not a valid SVG (" + path.toStdString() + ")"};
    const QSizeF size = naturalSizeOf(svg, renderer);
    return {render(renderer, size, ratio), size, {}};
}

Entry entryOf(Drawing drawing)
{
    if (!drawing.problem.empty()) {
        Log::line(drawing.problem);
        return {};
    }
    return {QPixmap::fromImage(std::move(drawing.image)), drawing.size};
}

// The images a thread of its own draws ahead (Images::prepare), handed over one by one.
class Preparation {
public:
    Preparation(const QStringList& names, double ratio) : names_(names), ratio_(ratio)
    {
        thread_ = std::thread([this] { run(); });
    }
    ~Preparation() { thread_.join(); }
    Preparation(const Preparation&) = delete;
    Preparation& operator=(const Preparation&) = delete;

    // The drawing of `name`, waited for; false when it is not among the names or the pixel
    // ratio changed since.
    bool take(const QString& name, Drawing& drawing)
    {
        if (!names_.contains(name) || ratio_ != pixelRatio())
            return false;
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return done_.contains(name); });
        drawing = std::move(done_[name]);
        return true;
    }

private:
    void run()
    {
        for (const QString& name : names_) {
            Drawing drawing = draw(name, ratio_);
            const std::lock_guard<std::mutex> lock(mutex_);
            done_.insert(name, std::move(drawing));
            ready_.notify_all();
        }
    }

    const QStringList names_;
    const double ratio_;
    std::mutex mutex_;
    std::condition_variable ready_;
    QHash<QString, Drawing> done_;
    std::thread thread_;
};

std::unique_ptr<Preparation>& preparation()
{
    static std::unique_ptr<Preparation> running;
    return running;
}

const Entry& entry(const QString& name)
{
    auto found = cache().find(name);
    if (found == cache().end()) {
        Drawing drawing;
        if (!preparation() || !preparation()->take(name, drawing))
            drawing = draw(name, pixelRatio());
        found = cache().insert(name, entryOf(std::move(drawing)));
    }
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

void Images::prepare(const QStringList& names)
{
    preparation().reset();
    QStringList undrawn;
    for (const QString& name : names) {
        if (!cache().contains(name))
            undrawn << name;
    }
    if (!undrawn.isEmpty())
        preparation() = std::make_unique<Preparation>(undrawn, pixelRatio());
}

void Images::clearCache()
{
    preparation().reset();
    cache().clear();
}

} // namespace norvalis::ui
