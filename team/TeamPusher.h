#pragma once

#include "team/TeamPushState.h"

#include <QObject>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace norvalis {

// The application's pushes to the team database: at start, after each saved record, every five
// minutes and when asked, each on a thread of its own, so the window never waits for the
// network. One push at a time; a request during a push runs one more after it. Without the
// setting teamDatabase nothing is started and nothing connects.
class TeamPusher : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 5 * 60 * 1000;
    // The notification the save form posts once a record is saved.
    static constexpr const char* kSavedNotification = "NSClearTable";

    // `database` is the local database; `uri` gives the setting's value at each push.
    TeamPusher(std::filesystem::path database, std::function<std::optional<std::string>()> uri,
               QObject* parent = nullptr);
    // The default: the documents folder's database and the setting of the standard store.
    explicit TeamPusher(QObject* parent = nullptr);
    ~TeamPusher() override;

    // Pushes once now, then every five minutes and after each save.
    void start();
    // "Push now".
    void pushNow();
    TeamPushState state() const { return state_; }

signals:
    void stateChanged();

private:
    struct Shared;
    void finished(const TeamPushState& state);

    std::filesystem::path database_;
    std::function<std::optional<std::string>()> uri_;
    QTimer timer_;
    TeamPushState state_;
    bool again_ = false;
    std::shared_ptr<Shared> shared_;
};

} // namespace norvalis
