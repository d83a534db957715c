#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace norvalis {

class ServiceDao;
class TeamUri;
struct LocalRecord;

// Sends the team database what it does not have yet of the local records: each record with
// its measurements by its global id, several records a transaction but never part of one, so a
// push cut off at any point (the server gone, this program killed) leaves whole records only,
// and the next push sends the rest. Sending a record the server already holds as it is changes
// nothing; a record deleted here is marked withdrawn there, never erased.
class TeamPush {
public:
    struct Item {
        enum class Action { Inserted, Changed, Unchanged, Withdrawn };
        std::string globalId;
        std::int64_t recordId = 0; // 0 for a withdrawal
        Action action = Action::Unchanged;
        static const char* name(Action action);
    };
    struct Refusal {
        std::string globalId;
        std::string reason;
    };
    struct Result {
        std::vector<Item> sent;
        std::vector<Refusal> refused;
        // Why the push stopped (the local database, the connection or the server); empty when
        // it went through.
        std::string problem;
        std::size_t waiting = 0; // still to send afterwards
        std::string lastPush;    // as TeamBacklog has it, after this push
    };
    using Progress = std::function<void(const Item&)>;
    // Told what is waiting before the connection is made.
    using Waiting = std::function<void(std::size_t waiting, const std::string& lastPush)>;

    static constexpr std::size_t kRecordsPerTransaction = 500;

    static Result run(ServiceDao& dao, const TeamUri& uri, const Progress& progress = {}, const Waiting& waiting = {});
    // The rows of one record and of its measurements in COPY's text format, as a push stages
    // them (appended to `records` and `measures`).
    static void stage(const LocalRecord& record, const std::string& device, std::string& records,
                      std::string& measures);
    // The name this machine is recorded under as the device a record came from.
    static std::string deviceName();
};

} // namespace norvalis
