#pragma once

#include "platform/Log.h"

#include <QPoint>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace norvalis::ui {
class Screen;
}

namespace norvalis::ui::test {

// Every test starts with a fresh, shown window and animations off; the window and all its
// screens are gone afterwards.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the window (offscreen) and waits until it can take input.
    void showWindow();
    // A new root screen of type T in the shown window.
    template <class T, class... Args>
    T& showRoot(Args&&... args)
    {
        auto* screen = new T(std::forward<Args>(args)...);
        setRoot(screen);
        return *screen;
    }
    // Runs the deletions that deleteLater() asked for.
    static void flushDeletes();

    std::vector<std::string> logLines;

private:
    void setRoot(Screen* screen);

    Log::Sink previousSink_;
};

// Real input through the window: the press goes to the widget under the point, as a click does.
// `at` is in the coordinates of `widget`.
void press(QWidget& widget, QPoint at);
void move(QWidget& widget, QPoint at);
void release(QWidget& widget, QPoint at);
void click(QWidget& widget, QPoint at);
// A key typed on the keyboard: to the active window, which hands it to the focused control.
void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Pixels of the focus frame's colour inside `area` of the widget as drawn now (whole widget
// when `area` is empty).
int focusFramePixels(QWidget& widget, QRect area = QRect());

} // namespace norvalis::ui::test
