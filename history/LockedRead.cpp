/*
 * Repeats a caller's read from a single-shot timer until it succeeds, fails for a reason other
 * than a lock, or passes its deadline.
 */
#include "history/LockedRead.h"

#include "platform/DocumentsFolder.h"
#include "platform/Log.h"
#include "platform/ui/Alert.h"
#include "storage/ServiceDao.h"

#include <QString>

#include <utility>

namespace norvalis {

LockedRead::LockedRead(ServiceDao& dao) : dao_(dao)
{
    dao_.setBusyTimeout(0);
    retry_.setSingleShot(true);
    retry_.setInterval(kInterval);
    QObject::connect(&retry_, &QTimer::timeout, [this] { attempt(); });
}

void LockedRead::run(std::function<bool()> read, std::function<void()> failed)
{
    read_ = std::move(read);
    failed_ = std::move(failed);
    // Fixed once per run and shared by its retries: 200 ms apart within 3000 ms, about 15 of them
    // fit.
    deadline_ = std::chrono::steady_clock::now() + kPatience;
    // Stops a retry left by an earlier run, whose callbacks have just been replaced.
    retry_.stop();
    attempt();
}

std::unique_ptr<ServiceDao> LockedRead::database()
{
    return std::make_unique<ServiceDao>(DocumentsFolder::path() / ServiceDao::kFileName, ServiceDao::Access::ReadWrite, 0);
}

void LockedRead::sayNotRead(const std::string& screen) const
{
    Log::line(screen + ": the records were not read: " + dao_.lastError());
    ui::Alert::show(QStringLiteral("Tips"), QString::fromUtf8(kNotReadMessage), ui::Alert::Callback());
}

void LockedRead::attempt()
{
    if (read_())
        return;
    if (dao_.lastFailureWasLock() && std::chrono::steady_clock::now() < deadline_) {
        retry_.start();
        return;
    }
    failed_();
}

} // namespace norvalis
