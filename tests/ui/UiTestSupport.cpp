/*
 * Gives each UI test a fresh log capture and a window torn down afterwards, and supplies the
 * mouse, key and pixel-counting helpers. Mouse helpers take a point in a widget, translate it to
 * the top-level window and send it there, so the window must be shown first.
 */
#include "UiTestSupport.h"

#include "platform/ui/FocusFrame.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QTest>
#include <QWindow>

namespace norvalis::ui::test {

void UiTest::SetUp()
{
    ViewAnimation::setEnabled(false);
    // The sink captures this fixture, so TearDown must put the previous one back before the
    // fixture is destroyed.
    previousSink_ = Log::setSink([this](std::string_view line) { logLines.emplace_back(line); });
}

void UiTest::TearDown()
{
    // The sink is restored last, so lines logged while widgets are destroyed still reach a live
    // fixture.
    Window::shutdown();
    flushDeletes();
    ViewAnimation::setEnabled(false);
    Log::setSink(previousSink_);
}

void UiTest::showWindow()
{
    Window& window = Window::instance();
    window.makeKeyAndVisible();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}

void UiTest::setRoot(Screen* screen)
{
    Window::instance().setRootScreen(screen);
    showWindow();
}

void UiTest::flushDeletes()
{
    // A null receiver means every object with a pending deleteLater().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Input goes through the top-level window's QWindow, so Qt picks the receiving child and
// grabs the mouse as it does for a real pointer.
namespace {
// Changes `at` in place to window coordinates.
QWindow& windowOf(QWidget& widget, QPoint& at)
{
    QWidget* top = widget.window();
    at = widget.mapTo(top, at);
    return *top->windowHandle();
}
} // namespace

void press(QWidget& widget, QPoint at)
{
    QWindow& window = windowOf(widget, at);
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, at);
}

void move(QWidget& widget, QPoint at)
{
    QWindow& window = windowOf(widget, at);
    QTest::mouseMove(&window, at);
}

void release(QWidget& widget, QPoint at)
{
    QWindow& window = windowOf(widget, at);
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, at);
}

void click(QWidget& widget, QPoint at)
{
    press(widget, at);
    release(widget, at);
}

void key(int key, Qt::KeyboardModifiers modifiers)
{
    Window& window = Window::instance();
    if (!window.isActiveWindow()) {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QTest::keyClick(window.windowHandle(), static_cast<Qt::Key>(key), modifiers);
}

int focusFramePixels(QWidget& widget, QRect area)
{
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();
    // An empty area means the whole picture; otherwise points are scaled to pixels, so at ratio 2
    // a 20x10 area covers 40x20.
    const QRect pixels = area.isEmpty() ? image.rect()
                                        : QRect((QRectF(area).topLeft() * scale).toPoint(),
                                                (QSizeF(area.size()) * scale).toSize());
    // Both sides are opaque: RGB32 pixels and QColor::rgb() have alpha 255, so plain equality
    // compares colour only.
    const QRgb frame = FocusFrame::color().rgb();
    int count = 0;
    for (int y = std::max(0, pixels.top()); y <= std::min(image.height() - 1, pixels.bottom()); ++y)
        for (int x = std::max(0, pixels.left()); x <= std::min(image.width() - 1, pixels.right()); ++x)
            count += image.pixel(x, y) == frame;
    return count;
}

} // namespace norvalis::ui::test
