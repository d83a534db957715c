#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace norvalis {

// One setting the Settings screen edits: its key, what it sets, and the check a typed value
// passes before it is stored. Widget-free, so the checks are tested as a table.
class SettingRule {
public:
    struct Outcome {
        std::optional<std::string> stored; // the text to store; nothing when refused
        std::string reason;                // why it was refused
        std::string limit;                 // the limit the stored value gives, for the field
    };
    using Check = std::function<Outcome(const std::string& text)>;

    std::string key;
    std::string title;       // the field's name on the screen
    std::string rule;        // the rule it sets, one line
    std::string placeholder; // an example value
    Check check;

    // The installation's limits: protectiveDevice, breakingCapacity, continuityMax, rcdRatedCurrent.
    static std::vector<SettingRule> installationLimits();
    // The mail account: mailServer, mailFrom, mailUser, mailPasswordFile (the password never).
    static std::vector<SettingRule> mailAccount();
    // The limit text of a stored value, or empty when there is none (or it does not pass).
    std::string limitOf(const std::optional<std::string>& stored) const;
};

} // namespace norvalis
