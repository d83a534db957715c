#include "shell/TeamSection.h"

#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "team/TeamPusher.h"
#include "team/TeamUri.h"

#include <QByteArray>
#include <QEvent>
#include <QLineEdit>

#include <libpq-fe.h>

#include <memory>
#include <regex>

namespace norvalis {

namespace {

const char* const kOff = "Off: saved records stay on this laptop only. To send them to the firm's PostgreSQL "
                         "server too, type its URI above and press Enter.";

bool secretKey(const std::string& key)
{
    return key == "password" || key == "sslpassword";
}

// What libpq reads from the text as a password: nothing, or nothing at all when it cannot
// parse the text (`parsed` false).
std::string passwordIn(const std::string& text, bool* parsed = nullptr)
{
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(PQconninfoParse(text.c_str(), &error),
                                                                           &PQconninfoFree);
    // libpq's message may quote the password.
    PQfreemem(error);
    if (parsed)
        *parsed = options != nullptr;
    for (const PQconninfoOption* option = options.get(); option && option->keyword; ++option)
        if (secretKey(option->keyword) && option->val && *option->val)
            return option->val;
    return {};
}

// postgresql://USER:PASSWORD@HOST... → postgresql://USER@HOST..., then the query without its
// password parameters (their names may be percent-encoded). Where libpq parses the URI the
// user part ends where libpq ends it (the first @ before any /); where it does not, a password
// may hold a / too, so the cut goes to the last @ before the query.
std::string cutFromUri(std::string text, bool parsed)
{
    const std::size_t start = text.find("://") + 3;
    const std::size_t at = parsed ? text.find_first_of("@/", start) : text.rfind('@', text.find('?', start));
    const std::size_t colon = text.find(':', start);
    if (at != std::string::npos && at >= start && text[at] == '@' && colon < at)
        text.erase(colon, at - colon);
    const std::size_t ask = text.find('?', start);
    if (ask == std::string::npos)
        return text;
    std::string kept;
    std::size_t from = ask + 1;
    while (from <= text.size()) {
        const std::size_t end = std::min(text.find('&', from), text.size());
        const std::string parameter = text.substr(from, end - from);
        const std::string key = QByteArray::fromPercentEncoding(
                                    QByteArray::fromStdString(parameter.substr(0, parameter.find('='))))
                                    .toStdString();
        if (!secretKey(key))
            kept += (kept.empty() ? "" : "&") + parameter;
        from = end + 1;
    }
    return text.substr(0, ask) + (kept.empty() ? "" : "?" + kept);
}

// host=... password=secret ... → host=... ...
std::string cutFromKeywords(const std::string& text)
{
    static const std::regex secret(R"((^|\s)(ssl)?password\s*=\s*('([^'\\]|\\.)*'?|\S*)\s*)");
    return std::regex_replace(text, secret, "$1");
}

} // namespace

SettingRule TeamSection::rule()
{
    SettingRule rule;
    rule.key = TeamUri::kSettingKey;
    rule.title = "Server URI";
    rule.rule = "Saved records also go to this PostgreSQL server. Password: ~/.pgpass. Empty: off.";
    rule.placeholder = "postgresql://USER@HOST:PORT/DB";
    rule.check = [](const std::string& typed) -> SettingRule::Outcome {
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

std::string TeamSection::withoutPassword(const std::string& text)
{
    bool parsed = false;
    const std::string password = passwordIn(text, &parsed);
    const bool uriForm = text.find("://") != std::string::npos;
    const std::string cut = uriForm ? cutFromUri(text, parsed) : cutFromKeywords(text);
    if (!passwordIn(cut).empty() || (!password.empty() && cut.find(password) != std::string::npos))
        return {};
    return cut;
}

TeamSection::TeamSection(const Views& views, TeamPusher* pusher, QObject* parent)
    : QObject(parent), views_(views), pusher_(pusher), applied_(setting())
{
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
    if (!rule().check(typed).stored)
        views_.uri->setText(QString::fromStdString(withoutPassword(typed)));
    const std::string now = setting();
    if (now == applied_)
        return;
    applied_ = now;
    pushNow();
    show();
}

void TeamSection::pushNow()
{
    if (pusher_)
        pusher_->pushNow();
}

QString TeamSection::stateText() const
{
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
        text += "\nNot pushed: " + state.problem;
    return QString::fromStdString(text);
}

void TeamSection::show()
{
    const bool troubled = pusher_ && !setting().empty() && !pusher_->state().problem.empty();
    views_.state->setText(stateText());
    views_.state->setTextColor(troubled ? ui::Colors::rgb(255, 120, 100) : Qt::white);
    views_.pushNow->setEnabled(pusher_ && !setting().empty());
}

} // namespace norvalis
