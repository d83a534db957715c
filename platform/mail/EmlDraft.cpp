/*
 * Renders a mail once and writes it to the first free name in the Drafts folder, logging the
 * reason when it gives up.
 */
#include "platform/mail/EmlDraft.h"

#include "platform/Log.h"
#include "platform/WholeFile.h"

#include <QDateTime>

#include <string>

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
    const std::string text = message.toRfc5322();
    for (int n = 1; n <= kMaxNameTries; ++n) {
        // The first try has the bare time stamp; n = 3 adds "-3", for drafts saved within the same
        // second.
        const std::filesystem::path path = drafts / (stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".eml");
        std::string reason;
        // Never replaces a draft already there; the draft is the user's alone.
        if (!WholeFile::write(path, text, {0600, false}, &reason)) {
            // A file at that path after a failed write is taken as a name in use, so the next
            // number is tried; other failures end the save.
            if (std::filesystem::exists(path))
                continue;
            Log::line("mail: cannot write " + path.string() + ": " + reason);
            return std::nullopt;
        }
        return path;
    }
    Log::line("mail: no free draft name in " + drafts.string());
    return std::nullopt;
}

} // namespace norvalis
