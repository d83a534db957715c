#pragma once

#include "shell/InformationScreen.h"
#include "shell/SettingRule.h"
#include "shell/TesterChoice.h"

#include <QPointer>
#include <QString>

#include <vector>

namespace norvalis {

namespace ui {
class Button;
class Label;
class ScrollView;
class TextField;
} // namespace ui

class TeamPusher;
class TeamSection;

// The preferences in the window: the tester to use, the installation's limits, the mail
// account and the team database. A field stores its value when Enter is pressed and it passes
// its check; a refused value stays in the field with the reason beside it and the stored
// setting stays as it was.
// Sections stack in a scroll area, so another section is one more call in viewDidLoad.
class SettingsViewController : public InformationScreen {
    Q_OBJECT
public:
    struct Field {
        SettingRule rule;
        ui::TextField* edit = nullptr;
        ui::Label* note = nullptr; // the limit, or the reason of a refusal
    };

    // `lister` finds the testers to offer; none given: only the simulator, TCP and replay. It
    // runs on a worker thread (a D-Bus listing may take seconds), so the screen opens at once.
    explicit SettingsViewController(TesterChoice::Lister lister = {}, QWidget* parent = nullptr);
    ~SettingsViewController() override;
    // The window's pushes to the team database, shown and asked for by the Team database
    // section; set before the screen is shown.
    void setTeamPusher(TeamPusher* pusher);

    // Checks the field's text and stores it; false when refused (the reason in its note).
    bool apply(Field& field);
    // Connects to the tester of the URI now and keeps it in `accessory`.
    void choose(const std::string& uri);
    // Lists the testers again, unless a listing runs.
    void refresh();
    // Sends a short mail to mailFrom through the account, off the main thread.
    void sendTestMail();

    Field* field(const std::string& key);
    ui::Label* testerState() const { return testerState_; }
    ui::Label* testerProblem() const { return testerProblem_; }
    ui::Label* mailAnswer() const { return mailAnswer_; }
    ui::Button* testMailButton() const { return testMail_; }
    const std::vector<ui::Button*>& testerButtons() const { return testerButtons_; }
    ui::ScrollView* scrollView() const { return scroll_; }
    ui::Label* teamState() const { return teamState_; }
    ui::Button* teamPushButton() const { return teamPush_; }
    bool sending() const { return sending_; }
    bool listing() const { return listing_; }

protected:
    void viewDidLoad() override;

private:
    QWidget& content();
    ui::Label* addSection(const QString& title);
    ui::Label* addLine(const QString& text, double height, int size = 13);
    ui::Button* addButton(const QString& title, double x, double width);
    void addField(const SettingRule& rule, double noteLines = 1.6);
    void addDeviceChoices();
    void addTesters();
    void listTesters();
    void showTesters(const std::vector<TesterChoice>& found, const std::string& problem);
    struct Line {
        QString text;
        double height; // at least
    };
    void placeTesters(const std::vector<TesterChoice>& found, const std::vector<Line>& lines);
    void addMail();
    void addTeam();
    void showState();
    void offer(ui::Button& button, const std::string& uri, double width);
    void markInUse();
    void fitContent();

    TesterChoice::Lister lister_;
    ui::ScrollView* scroll_ = nullptr;
    double y_ = 0;
    std::vector<Field> fields_;
    ui::Label* testerState_ = nullptr;
    QWidget* testerList_ = nullptr;
    std::vector<ui::Button*> testerButtons_;
    struct Offer {
        ui::Button* button;
        std::string uri;
        QString title; // without the mark
        double width;
    };
    std::vector<Offer> offers_; // the found testers and the scenarios
    ui::TextField* tcpHost_ = nullptr;
    ui::TextField* tcpPort_ = nullptr;
    ui::Label* testerProblem_ = nullptr;
    ui::Button* testMail_ = nullptr;
    ui::Label* mailAnswer_ = nullptr;
    bool sending_ = false;
    bool listing_ = false;
    QPointer<TeamPusher> teamPusher_;
    TeamSection* team_ = nullptr;
    ui::Label* teamState_ = nullptr;
    ui::Button* teamPush_ = nullptr;
};

} // namespace norvalis
