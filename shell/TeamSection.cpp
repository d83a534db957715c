/*
 * Keeps the URI field, the state line and the push button in step with the stored team database
 * setting. The rule only checks typed text and hands back what to store; entered() runs after that
 * and compares the setting with applied_, asking the pusher for a push when they differ. Both that
 * change and the pusher's stateChanged signal lead to show(), which reads the setting and the
 * pusher's state afresh.
 */
#include "shell/TeamSection.h"

#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "team/TeamPusher.h"
#include "team/TeamUri.h"
#include "team/TeamUriPassword.h"

#include <QEvent>
#include <QLineEdit>


namespace norvalis {

namespace {

const char* const kOff = "Off: saved records stay on this laptop only. To send them to the firm's PostgreSQL "
                         "server too, type its URI above and press Enter.";

} // namespace

SettingRule TeamSection::rule()
{
    SettingRule rule;
    rule.key = TeamUri::kSettingKey;
    rule.title = "Server URI";
    rule.rule = "Saved records also go to this PostgreSQL server. Password: ~/.pgpass. Empty: off.";
    rule.placeholder = "postgresql://USER@HOST:PORT/DB";
    rule.check = [](const std::string& typed) -> SettingRule::Outcome {
        // Trimmed first, so a field holding only spaces counts as empty and turns the pushes off.
        const std::string text = QString::fromStdString(typed).trimmed().toStdString();
        if (text.empty())
            return {std::string(), {}, "off: records stay on this laptop"};
        const TeamUri uri = TeamUri::parse(text);
        if (!uri.usable())
            return {std::nullopt, uri.problem(), {}};
        return {text, {}, "pushes to " + uri.server() + (uri.loopback() ? "" : " over TLS, its certificate checked")};
    };
    return rule;
}

TeamSection::TeamSection(const Views& views, TeamPusher* pusher, QObject* parent)
    : QObject(parent), views_(views), pusher_(pusher), applied_(setting())
{
    // applied_ already equals the setting here, so this call starts no push; it only cuts a
    // password out of refused text the field already holds.
    entered();
    if (pusher_)
        connect(pusher_, &TeamPusher::stateChanged, this, &TeamSection::show);
    views_.pushNow->onTouchUpInside([this] { pushNow(); });
    views_.uri->installEventFilter(this);
    show();
}

// Tab into the field shows the field's reason, the state and the button below it too.
bool TeamSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == views_.uri && event->type() == QEvent::FocusIn && views_.scroll)
        views_.scroll->ensureWidgetVisible(views_.pushNow, 0, 6);
    return QObject::eventFilter(watched, event);
}

std::string TeamSection::setting()
{
    return UserDefaults::standardUserDefaults().stringForKey(TeamUri::kSettingKey).value_or("");
}

void TeamSection::entered()
{
    const std::string typed = views_.uri->text().toStdString();
    // An empty field is not a refusal: its outcome holds an empty string, not nullopt.
    if (!rule().check(typed).stored)
        views_.uri->setText(QString::fromStdString(TeamUriPassword::cut(typed)));
    const std::string now = setting();
    // Compares what is stored, not what was typed: refused text leaves the setting alone, so
    // neither it nor Enter on an unchanged URI pushes.
    if (now == applied_)
        return;
    applied_ = now;
    pushNow();
    // Needed without a pusher too, when no stateChanged arrives to refresh the line.
    show();
}

void TeamSection::pushNow()
{
    if (pusher_)
        pusher_->pushNow();
}

QString TeamSection::stateText() const
{
    // Tested before the pusher, so an empty setting reads as off even in a window without one.
    if (setting().empty())
        return QString::fromUtf8(kOff);
    if (!pusher_)
        return QStringLiteral("No pushes run in this window.");
    const TeamPushState state = pusher_->state();
    std::string text = state.waitingText();
    if (!state.lastPush.empty())
        text += " · " + state.lastPushText();
    if (state.pushing)
        text += " · pushing…";
    if (!state.problem.empty())
        text += "\u2028Not pushed: " + state.problem; // a line break the wrapped label keeps
    return QString::fromStdString(text);
}

void TeamSection::show()
{
    // A problem left from an earlier push must not colour the line once the setting is empty, as
    // stateText() then shows the off text.
    const bool troubled = pusher_ && !setting().empty() && !pusher_->state().problem.empty();
    views_.state->setText(stateText());
    views_.state->setTextColor(troubled ? ui::Colors::rgb(255, 120, 100) : Qt::white);
    const bool canPush = pusher_ && !setting().empty();
    views_.pushNow->setEnabled(canPush);
    // The button draws no disabled look of its own.
    views_.pushNow->setTitleColor(canPush ? QColor(Qt::white) : ui::Colors::white(1, 0.4));
}

} // namespace norvalis
