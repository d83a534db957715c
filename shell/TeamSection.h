#pragma once

#include "shell/SettingRule.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <string>

namespace norvalis {

class TeamPusher;

namespace ui {
class Button;
class Label;
class ScrollView;
class TextField;
} // namespace ui

// What the Settings screen's Team database section does with its views: the URI field stores
// the setting teamDatabase once it passes the check norvalis-cli makes, the state line follows
// the window's pushes as they happen, and "Push now" asks the window's pusher for one (which
// runs off the main thread). A URI holding a password is refused and the password is cut out of
// the field, so it is neither stored nor shown; the rest stays for mending. Without the setting
// the state line says the pushes are off and how to turn them on.
class TeamSection : public QObject {
    Q_OBJECT
public:
    struct Views {
        ui::TextField* uri = nullptr;
        ui::Label* state = nullptr;
        ui::Button* pushNow = nullptr;
        ui::ScrollView* scroll = nullptr; // scrolled to show the whole section when the field has the keyboard
    };

    // The field's rule: empty turns the pushes off; anything else is checked as a team URI.
    static SettingRule rule();

    // `pusher` is the window's; none: the section shows the setting but pushes nothing.
    TeamSection(const Views& views, TeamPusher* pusher, QObject* parent);

    // After Enter in the field was applied: hides a refused password and pushes at once when
    // the setting changed.
    void entered();
    void pushNow();
    // The state line's text for the setting and the pusher's state.
    QString stateText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();
    static std::string setting();

    Views views_;
    QPointer<TeamPusher> pusher_;
    std::string applied_; // the setting as last seen
};

} // namespace norvalis
