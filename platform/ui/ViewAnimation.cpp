/*
 * Moves a view to an offset from its resting position, at once or animated. The first move hangs a
 * state object on the view, later calls find it by name, and it goes away once the view is back at
 * offset zero. A new move first cuts short the running one. Completions run from the event loop,
 * not inside the call.
 */
#include "platform/ui/ViewAnimation.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <optional>

namespace norvalis::ui {

namespace {
constexpr const char* stateName = "norvalisTranslation";

// Per-view translation state, a child object of the view: the resting position, the running
// animation and the completion waiting for it.
class Translation : public QObject {
public:
    Translation(QWidget& view) : QObject(&view), rest(view.pos()) { setObjectName(stateName); }

    // Offsets count from here, not from the current position: a view resting at (10, 20) and moved
    // by (0, 50) twice ends at (10, 70).
    QPoint rest;
    QPointer<QPropertyAnimation> animation;
    ViewAnimation::Completion pending;
};

std::optional<bool>& enabledSetting()
{
    static std::optional<bool> setting;
    return setting;
}

Translation* stateOf(const QWidget& view)
{
    return view.findChild<Translation*>(stateName, Qt::FindDirectChildrenOnly);
}

// Runs the completion later on the main loop, unless the view is gone by then.
void complete(QWidget& view, ViewAnimation::Completion completion, bool finished)
{
    if (completion)
        QTimer::singleShot(0, &view, [completion = std::move(completion), finished] {
            completion(finished);
        });
}

// Stops a running animation of the view; its completion learns it was cut short.
void interrupt(QWidget& view, Translation& state)
{
    if (state.animation) {
        // Stopping before the end emits no finished signal, so the completion is reported below,
        // with false.
        state.animation->stop();
        delete state.animation;
    }
    complete(view, std::exchange(state.pending, {}), false);
}

// At rest again: the view's position is plain from now on.
void settle(Translation* state, QPointF translation)
{
    if (translation.isNull()) {
        // deleteLater waits for the event loop; without its name the state is no longer found, so
        // a move made before then starts a fresh one.
        state->setObjectName(QString());
        state->deleteLater();
    }
}
} // namespace

void ViewAnimation::translate(QWidget& view, QPointF translation, double seconds,
                              Completion completion)
{
    Translation* state = stateOf(view);
    if (!state)
        state = new Translation(view);
    interrupt(view, *state);
    const QPoint target = state->rest + QPoint(static_cast<int>(std::lround(translation.x())),
                                               static_cast<int>(std::lround(translation.y())));
    if (!enabled() || seconds <= 0.0) {
        view.move(target);
        settle(state, translation);
        complete(view, std::move(completion), true);
        return;
    }
    // No start value is set, so the move begins wherever the view is, also after an interrupted
    // one.
    auto* animation = new QPropertyAnimation(&view, "pos", state);
    animation->setDuration(static_cast<int>(std::lround(seconds * 1000.0)));
    animation->setEndValue(target);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    state->animation = animation;
    state->pending = std::move(completion);
    QObject::connect(animation, &QPropertyAnimation::finished, state,
                     [&view, state, translation] {
                         // The animation is still emitting its signal here, so it must not be
                         // deleted directly.
                         state->animation->deleteLater();
                         complete(view, std::exchange(state->pending, {}), true);
                         settle(state, translation);
                     });
    animation->start();
}

QPointF ViewAnimation::translation(const QWidget& view)
{
    const Translation* state = stateOf(view);
    return state ? QPointF(view.pos() - state->rest) : QPointF();
}

bool ViewAnimation::isAnimating(const QWidget& view)
{
    const Translation* state = stateOf(view);
    return state && state->animation && state->animation->state() == QAbstractAnimation::Running;
}

bool ViewAnimation::enabled()
{
    // An explicit setting wins; otherwise animation is off on the offscreen platform or without an
    // application object.
    if (enabledSetting())
        return *enabledSetting();
    return qGuiApp && QGuiApplication::platformName() != QLatin1String("offscreen");
}

void ViewAnimation::setEnabled(bool on)
{
    enabledSetting() = on;
}

} // namespace norvalis::ui
