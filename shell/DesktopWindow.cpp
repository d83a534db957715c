#include "shell/DesktopWindow.h"

#include "platform/ui/Images.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QIcon>
#include <QShortcut>
#include <QSvgRenderer>
#include <QPainter>

namespace norvalis {

namespace {
QIcon applicationIcon()
{
    QIcon icon;
    QSvgRenderer drawing(ui::Images::resourcePath(QStringLiteral("norvalis_icon.png")));
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        drawing.render(&painter);
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}
} // namespace

void DesktopWindow::apply(ui::Window& window)
{
    const QIcon icon = applicationIcon();
    QApplication::setWindowIcon(icon);
    window.setWindowIcon(icon);
    // Ctrl+Q whatever the platform theme says (a bare X server has none).
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &window);
    quit->setContext(Qt::ApplicationShortcut);
    QObject::connect(quit, &QShortcut::activated, qApp, &QCoreApplication::quit);
}

} // namespace norvalis
