#include "platform/mail/EmlDraft.h"

#include "platform/Log.h"

#include <QDateTime>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace norvalis {

namespace {

constexpr int kMaxNameTries = 1000;

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::optional<std::filesystem::path> EmlDraft::save(const MailMessage& message, const std::filesystem::path& folder)
{
    const std::filesystem::path drafts = folder / "Drafts";
    std::error_code error;
    std::filesystem::create_directories(drafts, error);
    if (error) {
        Log::line("mail: cannot create " + drafts.string() + ": " + error.message());
        return std::nullopt;
    }
    const std::string stem = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
    for (int n = 1; n <= kMaxNameTries; ++n) {
        const std::filesystem::path path = drafts / (stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".eml");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            Log::line("mail: cannot create " + path.string() + ": " + std::strerror(errno));
            return std::nullopt;
        }
        const bool written = writeAll(fd, message.toRfc5322()) && ::fsync(fd) == 0;
        const int savedErrno = errno;
        ::close(fd);
        if (!written) {
            Log::line("mail: cannot write " + path.string() + ": " + std::strerror(savedErrno));
            ::unlink(path.c_str());
            return std::nullopt;
        }
        return path;
    }
    Log::line("mail: no free draft name in " + drafts.string());
    return std::nullopt;
}

} // namespace norvalis
