/*
 * Gives the application its icon and its quit shortcut. prepare() starts drawing the icon pictures
 * on another thread, and apply() collects them on the main thread, waiting if they are not
 * finished, and turns them into pixmaps. Without prepare(), apply() draws them itself.
 */
#include "shell/DesktopWindow.h"

#include "platform/ui/Images.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QShortcut>
#include <QSvgRenderer>
#include <QPainter>

#include <future>
#include <vector>

namespace norvalis {

namespace {
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// Drawn into images, which any thread may paint (pixmaps belong to the main thread).
std::vector<QImage> iconPictures()
{
    std::vector<QImage> pictures;
    QSvgRenderer drawing(ui::Images::resourcePath(QStringLiteral("norvalis_icon.png")));
    for (int size : kIconSizes) {
        QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it is cleared before drawing.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        drawing.render(&painter);
        // The painter must let go of the picture before it is moved away.
        painter.end();
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

std::future<std::vector<QImage>>& prepared()
{
    static std::future<std::vector<QImage>> pictures;
    return pictures;
}

QIcon applicationIcon()
{
    // get() empties the future, so a second apply() draws the pictures anew.
    const std::vector<QImage> pictures = prepared().valid() ? prepared().get() : iconPictures();
    QIcon icon;
    for (const QImage& picture : pictures)
        icon.addPixmap(QPixmap::fromImage(picture));
    return icon;
}
} // namespace

void DesktopWindow::prepare()
{
    // A valid future means the drawing has been started and not yet collected.
    if (!prepared().valid())
        prepared() = std::async(std::launch::async, &iconPictures);
}

void DesktopWindow::apply(ui::Window& window)
{
    const QIcon icon = applicationIcon();
    QApplication::setWindowIcon(icon);
    window.setWindowIcon(icon);
    // Ctrl+Q whatever the platform theme says (a bare X server has none).
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &window);
    // Works in whichever window of the application is active, not just this one.
    quit->setContext(Qt::ApplicationShortcut);
    QObject::connect(quit, &QShortcut::activated, qApp, &QCoreApplication::quit);
}

} // namespace norvalis
