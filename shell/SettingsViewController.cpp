/*
 * Lays out a scrolling settings screen from top to bottom, with y_ as the running position where
 * the next control goes. Text entered in a field goes through its rule's check into UserDefaults,
 * and the outcome returns to the note under it. Testers are chosen by URI through TesterSwitch,
 * whose state is then read back to mark the matching button. Listing testers and sending a test
 * mail run on worker threads that share only a result object with the screen, which is updated in
 * its own thread when they finish. The block of found testers can change height later, so what
 * lies below it and y_ move with it.
 */
#include "shell/SettingsViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/accessory/EAAccessoryManager.h"
#include "platform/accessory/ReplayAccessoryBackend.h"
#include "platform/UserDefaults.h"
#include "platform/mail/MailAccount.h"
#include "platform/mail/SmtpSubmission.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/WrappedLabel.h"
#include "shell/TeamSection.h"
#include "shell/TesterSwitch.h"
#include "sim/SimulatedTester.h"
#include "team/TeamPusher.h"
#include "verdict/ProtectiveDevice.h"
#include "verdict/VerdictDefaults.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>

namespace norvalis {

namespace {
// Content spans x 10 to 300 (kMargin + kWidth); the rows of buttons and fields below are sized by
// hand to end within that.
constexpr double kMargin = 10;
constexpr double kWidth = 290; // clear of a desktop scroll bar
constexpr double kLine = 20;
constexpr double kFieldHeight = 28;
constexpr double kButtonHeight = 30;
constexpr double kGap = 6;

const char* const kSearching = "Searching for testers…";
const char* const kHowToPair =
    "No tester found. Pair it once and trust it, then press Refresh: "
    "bluetoothctl pair AA:BB:CC:DD:EE:FF && bluetoothctl trust AA:BB:CC:DD:EE:FF";

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The height the text takes wrapped as a WrappedLabel wraps it, at least `least`.
double wrappedHeight(const QString& text, const QFont& font, double least)
{
    // Lays the text out line by line without drawing it. The 6 added leaves slack around the
    // lines: with a minimum of 40, three lines of 15 give 51, while one line gives 21 and so stays
    // at 40.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(kWidth);
        height += line.height();
    }
    layout.endLayout();
    return std::max(least, std::ceil(height) + 6);
}
} // namespace

SettingsViewController::SettingsViewController(TesterChoice::Lister lister, QWidget* parent)
    : InformationScreen(parent)
    , lister_(std::move(lister))
{
}

SettingsViewController::~SettingsViewController()
{
    // The observers added in addTesters capture this, so they must be gone before the screen is.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void SettingsViewController::setTeamPusher(TeamPusher* pusher)
{
    // addTeam hands the pusher to its section once, while the view loads; one set after that does
    // not reach the section.
    teamPusher_ = pusher;
}

void SettingsViewController::viewDidLoad()
{
    ui::View::setBackground(*this, ui::Colors::pattern(QStringLiteral("izan_home_bg.png")));
    addTitleBar(QStringLiteral("Settings"), QRectF(screenWidth() / 2 - 35, 0, 90, 44), 43);
    scroll_ = new ui::ScrollView(this);
    ui::View::setFrame(*scroll_, 0, 46, screenWidth(), screenHeight() - 46);
    // Each section starts where the one before left y_, so the order of these calls is the order
    // on the screen. fitContent comes last because it takes the content's height from y_.
    y_ = kGap;
    addTesters();
    addSection(QStringLiteral("Installation limits"));
    for (const SettingRule& rule : SettingRule::installationLimits())
        addField(rule);
    addMail();
    addTeam();
    fitContent();
}

QWidget& SettingsViewController::content()
{
    return *scroll_->contentView();
}

void SettingsViewController::fitContent()
{
    scroll_->setContentSize(QSizeF(screenWidth(), y_ + kGap));
}

ui::Label* SettingsViewController::addSection(const QString& title)
{
    y_ += kGap;
    auto* label = new ui::Label(title, &content());
    ui::View::setFrame(*label, kMargin, y_, kWidth, 24);
    label->setFont(ui::Fonts::named(QStringLiteral("Arial"), 17));
    label->setTextColor(Qt::white);
    ui::View::filled(content(), QRectF(kMargin, y_ + 25, kWidth, 1), ui::Colors::white(0.5));
    y_ += 30;
    return label;
}

ui::Label* SettingsViewController::addLine(const QString& text, double height, int size)
{
    // Moves y_ past the line before returning; callers keep the label when its text changes later.
    auto* label = new ui::WrappedLabel(&content());
    label->setText(text);
    ui::View::setFrame(*label, kMargin, y_, kWidth, height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFont(ui::Fonts::named(QStringLiteral("Arial"), size));
    label->setTextColor(Qt::white);
    y_ += height;
    return label;
}

ui::Button* SettingsViewController::addButton(const QString& title, double x, double width)
{
    // Leaves y_ alone, unlike addLine, so several buttons can share a row; the caller adds the
    // row's height after the last one.
    auto* button = new ui::Button(&content());
    ui::View::setFrame(*button, x, y_, width, kButtonHeight);
    button->setBackgroundImage(QStringLiteral("izan_imformation_bg.png"));
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTitleFont(ui::Fonts::named(QStringLiteral("helvetica"), 14));
    button->setAccessibleName(title);
    return button;
}

void SettingsViewController::addField(const SettingRule& rule, double noteLines)
{
    addLine(q(rule.title), kLine, 14)->setAccessibleName(q(rule.title));
    addLine(q(rule.rule), kLine * 1.6, 11);
    // The field holds its own copy of the rule, since the lists that viewDidLoad and addMail loop
    // over are temporaries.
    Field field{rule};
    field.edit = new ui::TextField(&content());
    ui::View::setFrame(*field.edit, kMargin, y_, kWidth, kFieldHeight);
    field.edit->setPlaceholder(q(rule.placeholder));
    field.edit->setAccessibleName(q(rule.title));
    // A key with nothing stored gives an empty field, so the placeholder shows.
    const std::optional<std::string> stored = UserDefaults::standardUserDefaults().stringForKey(rule.key);
    field.edit->setText(q(stored.value_or("")));
    y_ += kFieldHeight + 2;
    field.note = addLine(q(rule.limitOf(stored)), kLine * noteLines, 12);
    y_ += kGap;
    fields_.push_back(field);
    const std::string key = rule.key;
    if (key == VerdictDefaults::kProtectiveDevice)
        addDeviceChoices();
    // Captures the key and looks the field up at each press: fields_ grows as sections are added,
    // and a pointer to an element would dangle once the vector reallocates.
    connect(field.edit, &QLineEdit::returnPressed, this, [this, key] {
        if (Field* typed = this->field(key))
            apply(*typed);
    });
}

// The curves and the usual ratings as buttons: each press puts the device together from the
// field's curve and rating and applies it.
void SettingsViewController::addDeviceChoices()
{
    // The part not pressed comes from the field's present text, even if that was not yet applied.
    // With curve C and rating 16 in the field, Curve B gives B16 and the button 20 gives C20. Text
    // that does not parse falls back to B and 32, so Curve D then gives D32.
    const auto choose = [this](std::optional<char> curve, std::optional<int> rating) {
        Field& device = *field(VerdictDefaults::kProtectiveDevice);
        const std::optional<ProtectiveDevice> now = ProtectiveDevice::parse(device.edit->text().toStdString());
        const char c = curve.value_or(now ? now->curve() : 'B');
        const int r = rating.value_or(now ? now->rating() : 32);
        device.edit->setText(QString(QChar::fromLatin1(c)) + QString::number(r));
        apply(device);
    };
    for (int i = 0; i < 3; ++i) {
        const char curve = "BCD"[i];
        // Three buttons at x 10, 107 and 204; the last ends at 298.
        auto* button = addButton(QStringLiteral("Curve ") + QChar::fromLatin1(curve), kMargin + i * 97, 94);
        button->onTouchUpInside([choose, curve] { choose(curve, std::nullopt); });
    }
    y_ += kButtonHeight + 4;
    constexpr int kRatings[] = {6, 10, 13, 16, 20, 25, 32, 40, 50, 63};
    for (std::size_t i = 0; i < std::size(kRatings); ++i) {
        // Ten buttons 28 wide at steps of 29: the last starts at 271 and ends at 299. That leaves
        // no room for the unit, which only the accessible name carries.
        auto* button = addButton(QString::number(kRatings[i]), kMargin + static_cast<double>(i) * 29, 28);
        button->setAccessibleName(QString::number(kRatings[i]) + QStringLiteral(" A"));
        button->onTouchUpInside([choose, rating = kRatings[i]] { choose(std::nullopt, rating); });
    }
    y_ += kButtonHeight + kGap * 2;
}

// The pointer leads into fields_, so it holds only until another field is added; null when no
// field has the key.
SettingsViewController::Field* SettingsViewController::field(const std::string& key)
{
    for (Field& each : fields_)
        if (each.rule.key == key)
            return &each;
    return nullptr;
}

bool SettingsViewController::apply(Field& field)
{
    // The check decides both whether the text passes and what form is stored. A refusal returns
    // before the defaults are touched and leaves the typed text in place to be corrected.
    const SettingRule::Outcome outcome = field.rule.check(field.edit->text().toStdString());
    if (!outcome.stored) {
        field.note->setText(QStringLiteral("Refused: ") + q(outcome.reason));
        field.note->setTextColor(ui::Colors::rgb(255, 120, 100));
        return false;
    }
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setString(*outcome.stored, field.rule.key);
    if (!defaults.synchronize()) {
        // The store keeps the value and writes it at its next synchronize, so this window uses it.
        field.note->setText(
            QStringLiteral("Not stored: the settings file cannot be written (this window uses the value meanwhile)"));
        field.note->setTextColor(ui::Colors::rgb(255, 120, 100));
        return false;
    }
    // The stored text may differ from the typed one, so the field is set to what was stored. The
    // white colour undoes the red of an earlier refusal.
    field.edit->setText(q(*outcome.stored));
    field.note->setText(q(outcome.limit));
    field.note->setTextColor(Qt::white);
    return true;
}

void SettingsViewController::addTesters()
{
    addSection(QStringLiteral("Tester"));
    testerState_ = addLine(QString(), kLine * 1.5, 14);
    testerList_ = new QWidget(&content());
    // Starts with no height at the current y_; placeTesters gives it its height and moves y_ down
    // by as much. listTesters therefore has to run before Refresh is placed, or the button would
    // lie over the block.
    ui::View::setFrame(*testerList_, 0, y_, screenWidth(), 0);
    listTesters();
    auto* refreshButton = addButton(QStringLiteral("Refresh"), kMargin, 90);
    refreshButton->onTouchUpInside([this] { refresh(); });
    y_ += kButtonHeight + kGap;

    addLine(QStringLiteral("Simulator"), kLine, 14);
    const auto& scenarios = SimulatedTester::scenarios();
    for (std::size_t i = 0; i < scenarios.size(); ++i) {
        // Four to a row at x 10, 82, 154 and 226. The row ends after the fourth button or after
        // the last scenario: six scenarios move y_ after index 3 and again after index 5.
        const double column = static_cast<double>(i % 4);
        auto* button = addButton(q(scenarios[i].name), kMargin + column * 72, 70);
        button->setToolTip(q(scenarios[i].summary));
        offer(*button, "sim:" + scenarios[i].name, 70);
        if (i % 4 == 3 || i + 1 == scenarios.size())
            y_ += kButtonHeight + 4;
    }

    addLine(QStringLiteral("TCP bridge (host and port)"), kLine, 14);
    tcpHost_ = new ui::TextField(&content());
    ui::View::setFrame(*tcpHost_, kMargin, y_, 140, kFieldHeight);
    tcpHost_->setPlaceholder(QStringLiteral("127.0.0.1"));
    tcpHost_->setAccessibleName(QStringLiteral("TCP host"));
    tcpPort_ = new ui::TextField(&content());
    ui::View::setFrame(*tcpPort_, 155, y_, 55, kFieldHeight);
    tcpPort_->setPlaceholder(QStringLiteral("5000"));
    tcpPort_->setAccessibleName(QStringLiteral("TCP port"));
    auto* tcp = addButton(QStringLiteral("Connect"), 215, 85);
    const auto connectTcp = [this] { choose("tcp:" + tcpHost_->text().toStdString() + ":" + tcpPort_->text().toStdString()); };
    tcp->onTouchUpInside(connectTcp);
    connect(tcpPort_, &QLineEdit::returnPressed, this, connectTcp);
    y_ += kButtonHeight + kGap;

    auto* replay = addButton(QStringLiteral("Replay a capture file…"), kMargin, kWidth);
    replay->onTouchUpInside([this] {
        // A cancelled dialog returns an empty name, and the tester in use then stays.
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Replay a capture"), QString(),
                                                          QStringLiteral("Captures (*.hex *.bin *.raw);;All files (*)"));
        // The rate spelled out, so an '@' in the file's name stays part of its path.
        if (!file.isEmpty())
            choose("replay:" + file.toStdString() + "@"
                   + QString::number(ReplayAccessoryBackend::kDefaultFramesPerSecond).toStdString());
    });
    y_ += kButtonHeight + kGap;
    testerProblem_ = addLine(QString(), kLine * 2, 12);
    showState();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Both events redraw the state line and the marks, so a tester that comes or goes by itself
    // shows without a Refresh.
    for (const char* name : {EAAccessoryDidConnectNotification, EAAccessoryDidDisconnectNotification})
        center.addObserver(this, name, [this](const Notification&) { showState(); });
}

// The lister runs on a worker thread, so a bus that answers slowly or not at all never holds the
// window; its answer comes back queued to this screen (dropped when the screen is gone by then).
void SettingsViewController::listTesters()
{
    // One listing at a time: a second would replace the list under the first, and whichever ended
    // last would win.
    if (listing_)
        return;
    if (!lister_) {
        showTesters({}, {});
        return;
    }
    struct Listing {
        std::vector<TesterChoice> found;
        std::string problem;
    };
    // Owned jointly by the worker's function and the finished handler, so it outlives the screen
    // if need be. The worker writes it and the screen reads it only after the thread has finished,
    // so it needs no lock.
    auto listing = std::make_shared<Listing>();
    // Captures a copy of the lister and not this, as the screen may be destroyed while the thread
    // runs.
    QThread* worker = QThread::create([listing, lister = lister_] { listing->found = lister(&listing->problem); });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // Quitting lets a listing under way end first (a silent bus holds it for SystemBus's answer
    // limit at most), so no worker is left calling into D-Bus while the program tears it down.
    connect(qApp, &QCoreApplication::aboutToQuit, worker, [worker] { worker->wait(); });
    // With this as context the handler runs in the screen's thread. fitContent follows showTesters
    // because the new block may have changed y_, and showState marks the buttons just made.
    connect(worker, &QThread::finished, this, [this, listing] {
        listing_ = false;
        showTesters(listing->found, listing->problem);
        fitContent();
        showState();
    });
    // The flag is set and the search line placed before the thread starts; the handler undoes
    // both.
    listing_ = true;
    placeTesters({}, {{QString::fromUtf8(kSearching), kLine * 1.5}});
    worker->start();
}

void SettingsViewController::showTesters(const std::vector<TesterChoice>& found, const std::string& problem)
{
    // Both lines can appear at once: with no tester found and a problem reported, the pairing help
    // stands above the problem.
    std::vector<Line> lines;
    if (found.empty())
        lines.push_back({QString::fromUtf8(kHowToPair), kLine * 3});
    if (!problem.empty())
        lines.push_back({q(problem), kLine * 2});
    placeTesters(found, lines);
}

// The found testers sit in a block of their own above the fixed choices; a new listing moves
// what lies below by the difference in height.
void SettingsViewController::placeTesters(const std::vector<TesterChoice>& found, const std::vector<Line>& lines)
{
    // Offers point at their buttons, so those of this block go before the buttons are deleted;
    // markInUse would otherwise follow dangling pointers. The scenarios' offers have another
    // parent and stay.
    std::erase_if(offers_, [this](const Offer& each) { return each.button->parentWidget() == testerList_; });
    // Walks a list of its own, so deleting does not disturb the loop. Only direct children are
    // taken, since each deletes its own children with it.
    for (QWidget* child : testerList_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    testerButtons_.clear();
    double y = 0;
    for (const TesterChoice& tester : found) {
        auto* button = new ui::Button(testerList_);
        ui::View::setFrame(*button, kMargin, y, kWidth, kButtonHeight);
        button->setBackgroundImage(QStringLiteral("izan_imformation_bg.png"));
        button->setTitle(q(tester.name) + (tester.detail.empty() ? QString() : QStringLiteral("  ") + q(tester.detail)));
        button->setTitleColor(Qt::white);
        button->setAccessibleName(q(tester.name));
        offer(*button, tester.uri, kWidth);
        testerButtons_.push_back(button);
        y += kButtonHeight + 4;
    }
    for (const Line& line : lines) {
        auto* label = new ui::WrappedLabel(testerList_);
        label->setText(line.text);
        label->setFont(ui::Fonts::named(QStringLiteral("Arial"), 12));
        const double height = wrappedHeight(line.text, label->font(), line.height);
        ui::View::setFrame(*label, kMargin, y, kWidth, height);
        label->setTextColor(Qt::white);
        y += height;
    }
    const double before = ui::View::frame(*testerList_).height();
    ui::View::setFrame(*testerList_, 0, ui::View::frame(*testerList_).y(), screenWidth(), y);
    const double shift = y - before;
    if (shift != 0) {
        // Uses the old height, because the controls below still stand where it put them; a control
        // exactly at the bottom edge moves too.
        const double bottom = ui::View::frame(*testerList_).y() + before;
        for (QWidget* child : content().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QRectF frame = ui::View::frame(*child);
            if (child != testerList_ && frame.y() >= bottom) {
                frame.translate(0, shift);
                ui::View::setFrame(*child, frame);
            }
        }
        // While the screen is being built this is where the next control goes; later it is the end
        // of the content that fitContent reads.
        y_ += shift;
    }
    // Qt keeps a child hidden when it is added to a parent already on screen, as happens when a
    // listing ends or is repeated.
    for (QWidget* child : testerList_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->show();
}

void SettingsViewController::refresh()
{
    // Returns before the answer is there. The calls after it fit the content to the search line;
    // the finished handler repeats them for the result.
    listTesters();
    fitContent();
    showState();
}

void SettingsViewController::choose(const std::string& uri)
{
    std::string error;
    const bool used = TesterSwitch::use(uri, &error);
    // The text is set on success too, which clears an earlier refusal or shows what was reported
    // although the tester was used.
    testerProblem_->setText(used ? q(error) : QStringLiteral("Refused: ") + q(error));
    showState();
}

void SettingsViewController::showState()
{
    testerState_->setText(q(TesterSwitch::state()));
    markInUse();
}

// A button that chooses the tester of the URI; its title as given is the one without the mark,
// which showState puts on.
void SettingsViewController::offer(ui::Button& button, const std::string& uri, double width)
{
    // Takes the title from the button, so it must be set before this call and not yet carry the
    // mark.
    button.onTouchUpInside([this, uri] { choose(uri); });
    offers_.push_back({&button, uri, button.title(), width});
}

// The button of the tester in use carries a check mark, and says so to a screen reader.
void SettingsViewController::markInUse()
{
    const TesterSwitch::InUse now = TesterSwitch::inUse();
    for (const Offer& each : offers_) {
        // URIs are compared by TesterSwitch::same rather than as plain text; with no tester in
        // use, no button is marked.
        const bool used = !now.uri.empty() && TesterSwitch::same(each.uri, now.uri);
        // Built from the kept title each time, so repeated calls neither pile up marks nor leave
        // an old one.
        const QString title = used ? QStringLiteral("✓ ") + each.title : each.title;
        each.button->setTitle(title);
        // The mark makes the title wider, so the font is fitted again each time: a scenario button
        // 70 wide leaves 62 for its text.
        each.button->setTitleFont(
            ui::Fonts::shrunkToFit(ui::Fonts::named(QStringLiteral("helvetica"), 14), title, each.width - 8));
        each.button->setAccessibleDescription(!used           ? QString()
                                              : now.connected ? QStringLiteral("In use, connected")
                                                              : QStringLiteral("In use, not connected"));
    }
}

void SettingsViewController::addMail()
{
    addSection(QStringLiteral("Mail account"));
    for (const SettingRule& rule : SettingRule::mailAccount())
        addField(rule);
    addLine(QStringLiteral("The password is never typed here or shown: it is read at each send from "
                           "$NORVALIS_SMTP_PASSWORD when the window was started with it, else from the "
                           "password file."),
            kLine * 3, 12);
    y_ += kGap;
    testMail_ = addButton(QStringLiteral("Send test mail"), kMargin, kWidth);
    testMail_->onTouchUpInside([this] { sendTestMail(); });
    y_ += kButtonHeight + kGap;
    mailAnswer_ = addLine(QString(), kLine * 3, 12);
}

// The submission runs on a worker thread, so the window paints while a server is slow; the
// answer comes back queued to this screen, and when the screen is gone by then the thread only
// deletes itself.
void SettingsViewController::sendTestMail()
{
    // The button is disabled during a send, but this method is public, so the flag guards direct
    // calls as well.
    if (sending_)
        return;
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.refresh();
    // Reads the account from the defaults and not from the fields: text typed without Enter, or
    // refused, plays no part in the test.
    const std::optional<MailAccount> account = MailAccount::fromDefaults(defaults);
    if (!account || account->from.empty()) {
        mailAnswer_->setText(QStringLiteral("Set the server and From first."));
        return;
    }
    MailMessage message;
    message.from = account->from;
    message.to = {account->from};
    message.subject = "Norvalis test mail";
    message.body = "This mail was sent from the Norvalis settings to check the mail account.";
    // Called here, before the worker exists, so it is done by the time submit runs on the other
    // thread.
    SmtpSubmission::initialise();
    auto result = std::make_shared<SmtpResult>();
    // The account and message are copied into the thread and this is not captured, so later edits
    // or the closing of the screen cannot touch a send under way.
    QThread* worker = QThread::create([result, account = *account, message] {
        *result = SmtpSubmission::submit(account, message);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // Keeps its own copy of the account, so the answer names the address the mail went to even if
    // mailFrom has changed meanwhile.
    connect(worker, &QThread::finished, this, [this, result, account = *account] {
        SmtpSubmission::logResult(account, *result);
        sending_ = false;
        testMail_->setEnabled(true);
        mailAnswer_->setText(result->sent ? QStringLiteral("Sent to ") + q(account.from)
                                          : QStringLiteral("Not sent: ") + q(result->reason));
    });
    // Set before the thread starts; the finished handler clears the flag and enables the button
    // whether or not the mail was sent.
    sending_ = true;
    testMail_->setEnabled(false);
    mailAnswer_->setText(QStringLiteral("Sending to ") + q(account->from) + QStringLiteral("…"));
    worker->start();
}

// The URI field stores as the other fields do; the section's own object then hides a refused
// password and follows the window's pusher.
void SettingsViewController::addTeam()
{
    addSection(QStringLiteral("Team database"));
    // The note gets 3.6 lines, 72 high, instead of the usual 32.
    addField(TeamSection::rule(), 3.6);
    // Refers to the field just added, and holds because no field is added in the rest of this
    // method.
    Field& uri = fields_.back();
    teamState_ = addLine(QString(), kLine * 4.5, 12); // libpq's reasons run to five lines
    teamPush_ = addButton(QStringLiteral("Push now"), kMargin, kWidth);
    y_ += kButtonHeight + kGap;
    // Takes the widgets made above, so they must exist first; being a child of this screen, it is
    // deleted with it.
    team_ = new TeamSection({uri.edit, teamState_, teamPush_, scroll_}, teamPusher_, this);
    // Qt calls slots in the order they were connected. addField connected apply first, so entered
    // runs after the value has been checked and stored or refused; connecting this earlier would
    // turn that round.
    connect(uri.edit, &QLineEdit::returnPressed, team_, &TeamSection::entered);
}

} // namespace norvalis
