#include "platform/mail/EmlDraft.h"

#include "platform/Log.h"

#include <QDateTime>
#include <QFile>

#include <string>
#include <unistd.h>

namespace norvalis {

namespace {

constexpr int kMaxNameTries = 1000;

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
        QFile file(QString::fromStdString(path.string()));
        // NewOnly: an existing draft is never opened, let alone replaced.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            if (std::filesystem::exists(path))
                continue;
            Log::line("mail: cannot create " + path.string() + ": " + file.errorString().toStdString());
            return std::nullopt;
        }
        const std::string text = message.toRfc5322();
        const bool written = file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size())
                             && file.flush() && ::fsync(file.handle()) == 0;
        if (!written) {
            Log::line("mail: cannot write " + path.string() + ": " + file.errorString().toStdString());
            file.close();
            file.remove();
            return std::nullopt;
        }
        return path;
    }
    Log::line("mail: no free draft name in " + drafts.string());
    return std::nullopt;
}

} // namespace norvalis
