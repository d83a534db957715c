/*
 * Converts a verdict into the text fields kept with a capture, and back. On the way out the failed
 * steps of a sequence are folded into the note; on the way back the checks stay empty, so
 * describe() shows those steps as part of the note. settingsText() and settingsFields() are the
 * matching pair for the settings.
 */
#include "live/model/StoredVerdict.h"

#include "frame/NumberText.h"
#include "live/model/LiveVerdict.h"

#include <charconv>
#include <sstream>

namespace norvalis {

namespace {

// The shortest text that reads back as the same double.
std::string numberText(double value)
{
    // The shortest form of a double takes at most 24 characters, so it fits. to_chars ignores the
    // locale, so the decimal sign is a point everywhere.
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero, so the string has to be built up to `end`.
    return error == std::errc() ? std::string(text, end) : std::string();
}

std::optional<double> numberOf(const std::string& text)
{
    return NumberText::whole<double>(text);
}

Verdict::Result resultOf(const std::string& name)
{
    if (name == Verdict::resultName(Verdict::Result::Pass))
        return Verdict::Result::Pass;
    if (name == Verdict::resultName(Verdict::Result::Fail))
        return Verdict::Result::Fail;
    // An unknown or empty name counts as not judged, so it can never show as a pass or a fail.
    return Verdict::Result::NoLimit;
}

} // namespace

CaptureVerdict StoredVerdict::of(const Verdict& verdict, const VerdictSettings& settings)
{
    CaptureVerdict stored;
    stored.result = Verdict::resultName(verdict.result);
    // Value and unit are kept only for a judged verdict; otherwise both are stored empty, even if
    // the verdict carries a value.
    stored.value = verdict.judged() && verdict.value ? numberText(*verdict.value) : std::string();
    stored.unit = verdict.judged() ? verdict.unit : std::string();
    stored.limitText = verdict.limit;
    stored.rule = verdict.rule;
    // The verdict's own note stays in front of the failed steps. A note "n" with failed steps A
    // and B becomes "n; failed A; failed B"; without a note it is "failed A; failed B".
    stored.note = verdict.note;
    // A sequence keeps which of its steps failed it.
    for (const Verdict& check : verdict.checks)
        if (check.result == Verdict::Result::Fail)
            stored.note += (stored.note.empty() ? "failed " : "; failed ") + LiveVerdict::describe(check);
    stored.settings = settingsText(settings);
    return stored;
}

CaptureVerdict StoredVerdict::of(const LiveVerdict& live)
{
    return of(live.verdict(), live.judge().settings());
}

Verdict StoredVerdict::verdict(const CaptureVerdict& stored)
{
    Verdict verdict;
    verdict.result = resultOf(stored.result);
    verdict.value = numberOf(stored.value);
    verdict.unit = stored.unit;
    verdict.limit = stored.limitText;
    verdict.rule = stored.rule;
    verdict.note = stored.note;
    return verdict;
}

std::string StoredVerdict::settingsText(const VerdictSettings& settings)
{
    std::string text;
    const auto add = [&text](const char* key, const std::string& value) {
        // The line break goes before each entry but the first, so the text has no trailing empty
        // line.
        text += std::string(text.empty() ? "" : "\n") + key + "=" + value;
    };
    if (!settings.protectiveDevice.text().empty())
        add("protectiveDevice", settings.protectiveDevice.text());
    if (settings.breakingCapacity)
        add("breakingCapacity", numberText(*settings.breakingCapacity));
    if (settings.continuityMax)
        add("continuityMax", numberText(*settings.continuityMax));
    // Written unconditionally, unlike the settings above, so the text always has at least this
    // line.
    add("rcdRatedCurrent", numberText(settings.rcdRatedCurrent));
    return text;
}

std::vector<StoredVerdict::Field> StoredVerdict::settingsFields(const std::string& text)
{
    std::vector<Field> fields;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first equals sign, so a value may contain more of them: "a=b=c" gives "a"
        // and "b=c". Lines without one are dropped.
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            fields.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    return fields;
}

std::string StoredVerdict::mark(const CaptureVerdict& stored)
{
    if (stored.passed())
        return "PASS";
    return stored.failed() ? "FAIL" : "";
}

std::string StoredVerdict::describe(const CaptureVerdict& stored)
{
    return LiveVerdict::describe(verdict(stored));
}

} // namespace norvalis
