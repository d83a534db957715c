#include "history/LockedRead.h"

#include "storage/ServiceDao.h"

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
    deadline_ = std::chrono::steady_clock::now() + kPatience;
    retry_.stop();
    attempt();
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
