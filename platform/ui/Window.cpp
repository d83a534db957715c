/*
 * Keeps one top-level widget whose screens are full-size children, ordered by a stack of guarded
 * pointers with the root first. Presenting a screen notes which control had the keyboard, lays the
 * new screen on top and takes the focus off what it covers; taking screens off reverses this. The
 * front layer, an overlay if there is one and otherwise the top screen, decides where Escape and
 * Tab go. Input can be held for the whole window by counted tokens that share one application-wide
 * event filter.
 */
#include "platform/ui/Window.h"

#include "platform/ui/MainScreen.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QResizeEvent>

#include <algorithm>

namespace norvalis::ui {

namespace {
constexpr const char* coveredProperty = "norvalisCovered";

Window*& theWindow()
{
    // Null both before the first use and after shutdown(), so instance() can build a fresh window
    // afterwards.
    static Window* window = nullptr;
    return window;
}

// Drops the input events of one window (see Window::holdInput).
class InputFilter : public QObject {
public:
    InputFilter(QWidget& window) : QObject(&window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true swallows an event before its receiver sees it. The filter sits on the
        // application, so events for other windows and for objects that are not widgets must pass
        // through.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && widget->window() == &window_;
    }

private:
    QWidget& window_;
};
} // namespace

Window& Window::instance()
{
    if (!theWindow())
        theWindow() = new Window;
    return *theWindow();
}

void Window::shutdown()
{
    // The pointer is cleared before the delete, so exists() is already false while the screens are
    // being destroyed.
    delete std::exchange(theWindow(), nullptr);
}

bool Window::exists()
{
    return theWindow() != nullptr;
}

Window::Window() : QWidget(nullptr)
{
    setWindowTitle(QStringLiteral("Norvalis"));
    setFixedSize(MainScreen::size().toSize());
    // A window of fixed size has nothing to maximise to: no such button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // With auto-fill on, the Window colour is what shows wherever no screen paints.
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Qt::black);
    setPalette(colors);
    setAutoFillBackground(true);
}

Window::~Window()
{
    // Matters only when the window is deleted other than by shutdown(), which has cleared the
    // pointer by then.
    if (theWindow() == this)
        theWindow() = nullptr;
}

void Window::setRootScreen(Screen* screen)
{
    // Passing a screen that is already on the stack keeps it alive: it is skipped here and becomes
    // the root again below.
    for (const QPointer<Screen>& old : stack_) {
        if (old && old != screen) {
            old->hide();
            old->deleteLater();
        }
    }
    stack_.clear();
    if (!screen)
        return;
    stack_.push_back(screen);
    fill(*screen);
    // In a window not yet shown, the root is told by makeKeyAndVisible() instead, so it hears of
    // its appearance once.
    if (isVisible())
        screen->notifyAppeared(false);
}

Screen* Window::rootScreen() const
{
    return stack_.empty() ? nullptr : stack_.front().data();
}

Screen* Window::topScreen() const
{
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        if (*it)
            return it->data();
    }
    return nullptr;
}

std::vector<Screen*> Window::screens() const
{
    std::vector<Screen*> screens;
    for (const QPointer<Screen>& screen : stack_) {
        if (screen)
            screens.push_back(screen.data());
    }
    return screens;
}

void Window::makeKeyAndVisible()
{
    if (isVisible())
        return;
    show();
    // The key window takes the keyboard (without a window manager nothing else would give it).
    activateWindow();
    if (Screen* root = rootScreen())
        root->notifyAppeared(false);
}

void Window::pushPresented(Screen* screen)
{
    compact();
    // The focus has to be noted before dropFocusOutside() clears it below.
    if (Screen* covered = topScreen())
        focusUnder_.emplace_back(covered, focusWidget());
    stack_.push_back(screen);
    fill(*screen);
    dropFocusOutside(screen);
}

std::vector<QPointer<Screen>> Window::takePresented(Screen* screen)
{
    compact();
    // The search starts at the second entry, so the root is never taken; std::min keeps the start
    // within an empty stack. With root, A and B stacked, asking for A returns A and B, while
    // asking for the root returns nothing.
    const auto found = std::find(stack_.begin() + std::min<std::size_t>(1, stack_.size()),
                                 stack_.end(), screen);
    std::vector<QPointer<Screen>> taken(found, stack_.end());
    stack_.erase(found, stack_.end());
    Screen* uncovered = topScreen();
    dropFocusOutside(uncovered);
    // The control that had the keyboard before gets it back.
    QPointer<QWidget> before;
    // Entries of screens that went away as well are dropped first. With root, A and B stacked,
    // taking A discards the note made for A and uses the one made for the root.
    while (!focusUnder_.empty() && focusUnder_.back().first != uncovered)
        focusUnder_.pop_back();
    if (!focusUnder_.empty()) {
        before = focusUnder_.back().second;
        focusUnder_.pop_back();
    }
    // The noted control may have been destroyed or moved elsewhere since, and an overlay in front
    // keeps the keyboard for itself.
    if (before && uncovered && uncovered->isAncestorOf(before) && !Overlay::front())
        before->setFocus(Qt::OtherFocusReason);
    return taken;
}

void Window::removePresented(Screen* screen)
{
    for (const QPointer<Screen>& taken : takePresented(screen)) {
        taken->hide();
        // Deletion waits for the event loop, so a handler of the screen that asked for its own
        // removal can still return.
        taken->deleteLater();
    }
}

void Window::raiseOverlays()
{
    for (Overlay* overlay : findChildren<Overlay*>(Qt::FindDirectChildrenOnly))
        overlay->raise();
}

// Makes the screen a full-window layer on top, loaded before it is shown.
void Window::fill(Screen& screen)
{
    // setParent() hides a widget, so show() has to follow it. The overlays are raised last because
    // raise() has just put the screen above them.
    screen.setParent(this);
    screen.setGeometry(rect());
    screen.loadViewIfNeeded();
    screen.show();
    screen.raise();
    raiseOverlays();
}

void Window::compact()
{
    stack_.erase(std::remove_if(stack_.begin(), stack_.end(),
                                [](const QPointer<Screen>& screen) { return screen.isNull(); }),
                 stack_.end());
}

QWidget* Window::frontLayer() const
{
    if (Overlay* overlay = Overlay::front())
        return overlay;
    return topScreen();
}

void Window::dropFocusOutside(QWidget* layer)
{
    // This is the window's own focus widget, which is known even while the window is not active.
    QWidget* focused = focusWidget();
    if (focused && layer && focused != layer && !layer->isAncestorOf(focused))
        focused->clearFocus();
}

std::shared_ptr<void> Window::holdInput()
{
    // Only the first hold installs the filter; later ones just raise the count.
    if (inputHolds_++ == 0) {
        inputFilter_ = new InputFilter(*this);
        qApp->installEventFilter(inputFilter_);
    }
    QPointer<Window> window(this);
    // A shared_ptr runs its deleter even for a null pointer, once the last copy is gone. The
    // guarded pointer lets a token outlive the window.
    return std::shared_ptr<void>(nullptr, [window](void*) {
        if (window)
            window->releaseInput();
    });
}

void Window::releaseInput()
{
    // With two tokens out, the first release takes the count from 2 to 1 and stops here; the
    // second reaches 0 and removes the filter.
    if (inputHolds_ == 0 || --inputHolds_ > 0)
        return;
    qApp->removeEventFilter(inputFilter_);
    delete std::exchange(inputFilter_, nullptr);
}

void Window::setCovered(QWidget& part, bool covered)
{
    part.setProperty(coveredProperty, covered);
    QWidget* focused = QApplication::focusWidget();
    if (covered && focused && part.isAncestorOf(focused))
        focused->clearFocus();
}

bool Window::isCovered(const QWidget& widget)
{
    // The mark is set on a container, so the parents are searched too. A widget without the
    // property reads as false.
    for (const QWidget* part = &widget; part; part = part->parentWidget()) {
        if (part->property(coveredProperty).toBool())
            return true;
    }
    return false;
}

void Window::keyPressEvent(QKeyEvent* event)
{
    // Escape with a modifier held counts as any other key and goes to the base class.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (Overlay* overlay = Overlay::front())
        overlay->cancel();
    else if (Screen* screen = topScreen())
        screen->escape();
}

bool Window::focusNextPrevChild(bool next)
{
    QWidget* layer = frontLayer();
    if (!layer)
        return false;
    // Without a focused control the walk starts from the layer itself.
    QWidget* start = focusWidget() ? focusWidget() : layer;
    QWidget* candidate = start;
    // The focus chain is a ring of every widget in the window.
    do {
        // The step comes before the test, so the starting widget is tried last: a layer's only Tab
        // control keeps the focus, and a layer with none ends the loop after one round.
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        const bool takesTab = (candidate->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        if (takesTab && layer->isAncestorOf(candidate) && candidate->isVisible() && candidate->isEnabled()
            && !isCovered(*candidate)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (candidate != start);
    return false;
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Covered screens are resized too, so they fit when they are uncovered.
    for (const QPointer<Screen>& screen : stack_) {
        if (screen)
            screen->setGeometry(rect());
    }
}

} // namespace norvalis::ui
