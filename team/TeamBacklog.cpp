/*
 * Matches local records with what was sent, by id and then by content hash; the result points into
 * the local records, which must outlive it.
 */
#include "team/TeamBacklog.h"

#include <map>

namespace norvalis {

TeamBacklog TeamBacklog::of(const LocalRecords& local, const std::vector<TeamPushed>& sent)
{
    TeamBacklog backlog;
    std::map<std::string, const TeamPushed*> byId;
    for (const TeamPushed& pushed : sent) {
        byId[pushed.globalId] = &pushed;
        // Comparing as text works because the fixed-width UTC format sorts in time order, and the
        // empty start value sorts before it.
        if (pushed.pushedAt > backlog.lastPush)
            backlog.lastPush = pushed.pushedAt;
    }
    for (const LocalRecord& record : local.records) {
        const auto found = byId.find(record.globalId);
        if (record.globalId.empty() || found == byId.end() || found->second->contentHash != record.contentHash)
            backlog.records.push_back(&record);
    }
    for (const std::string& id : local.deletedIds) {
        const auto found = byId.find(id);
        if (found == byId.end() || !found->second->withdrawn)
            backlog.withdrawals.push_back(id);
    }
    return backlog;
}

} // namespace norvalis
