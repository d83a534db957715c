#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace norvalis::ui {

class Screen;

// The application's one top-level window, of the main screen's size (fixed). It holds the
// root screen and, above it, the stack of presented screens, each covering the whole window;
// alerts lie above all screens.
class Window : public QWidget {
    Q_OBJECT
public:
    static Window& instance();
    // Deletes the window with every screen in it (at the end of the run, between tests).
    static void shutdown();
    static bool exists();

    // Takes ownership of `screen`; an earlier root and everything presented are deleted.
    void setRootScreen(Screen* screen);
    Screen* rootScreen() const;
    // The screen on top of the presentation stack (the root when nothing is presented).
    Screen* topScreen() const;
    // Root first, then the presented screens in the order they were presented.
    std::vector<Screen*> screens() const;

    // Shows the window; the root screen then appears.
    void makeKeyAndVisible();

    // Used by Screen: add a presented screen on top; take it and all above it off the stack
    // (they stay shown until hidden); drop it and all above it (hidden at once, deleted later).
    void pushPresented(Screen* screen);
    std::vector<QPointer<Screen>> takePresented(Screen* screen);
    void removePresented(Screen* screen);
    // Keeps overlays (alerts, menus) in front after the screen stack changed.
    void raiseOverlays();

    // While a screen slides in or out, taps, clicks, the wheel and keys in the window are
    // ignored (shortcuts such as Ctrl+Q still work): a second tap would act on the screen
    // beneath. Input comes back once every token handed out is gone.
    std::shared_ptr<void> holdInput();
    bool holdsInput() const { return inputHolds_ > 0; }

    // A covered part of a screen (the content area while a side bar is open, the side bars
    // behind it while closed): Tab passes over its controls.
    static void setCovered(QWidget& part, bool covered);
    static bool isCovered(const QWidget& widget);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Tab and Shift+Tab move only between the controls of the front layer (the top screen, or
    // an alert or menu over it), never into the screens it covers.
    bool focusNextPrevChild(bool next) override;
    // Escape that no control took: the front overlay cancels, else the front screen goes back
    // (Screen::escape).
    void keyPressEvent(QKeyEvent* event) override;

private:
    Window();
    ~Window() override;

    void fill(Screen& screen);
    QWidget* frontLayer() const;
    // A control of a covered screen must not keep the keyboard.
    void dropFocusOutside(QWidget* layer);
    void compact();
    void releaseInput();

    std::vector<QPointer<Screen>> stack_;
    // The control that had the keyboard when a screen was presented over it, by covered screen.
    std::vector<std::pair<QPointer<Screen>, QPointer<QWidget>>> focusUnder_;
    QObject* inputFilter_ = nullptr;
    int inputHolds_ = 0;
};

} // namespace norvalis::ui
