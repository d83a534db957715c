#pragma once

#include "frame/ReadingRecord.h"
#include "verdict/Verdict.h"
#include "verdict/VerdictSettings.h"

#include <array>

namespace norvalis {

// Judges a decoded reading against the limits of the wiring rules. Widget-free; the live
// screen, the CLI and the exports share it.
class ReadingJudge {
public:
    // The RCD Auto step slots of a record, in their order (×½, ×1, ×5, each at 0° and 180°).
    static constexpr std::size_t kAutoSteps = 6;
    using AutoSlots = std::array<ValueField, kAutoSteps>;

    explicit ReadingJudge(VerdictSettings settings = {});

    // No limit for a reading without data, in overload, or whose test is still running.
    Verdict judge(const ReadingRecord& record) const;
    // An RCD Auto sequence: a check per step slot (no limit for a slot not yet filled), and a
    // pass for the whole only when all its steps pass. `record` gives the RCD type and rating.
    Verdict judgeSequence(const ReadingRecord& record, const AutoSlots& slots) const;
    // One step slot of an RCD Auto record.
    Verdict judgeAutoStep(const ReadingRecord& record, std::size_t step, const ValueField& slot) const;

    static AutoSlots slotsOf(const ReadingRecord& record);
    // How many steps an Auto sequence at the record's rated current has: six, or four without ×5.
    static std::size_t autoStepsOf(const ReadingRecord& record);
    // The tester is still testing: a started test without its result, or an RCD trip under way.
    static bool testRunning(const ReadingRecord& record);

    const VerdictSettings& settings() const { return settings_; }

private:
    Verdict insulation(const ReadingRecord& record) const;
    Verdict rcdSingle(const ReadingRecord& record) const;
    Verdict earth(const ReadingRecord& record) const;
    Verdict loop(const ReadingRecord& record) const;
    Verdict voltage(const ReadingRecord& record) const;
    Verdict continuity(const ReadingRecord& record) const;

    VerdictSettings settings_;
};

} // namespace norvalis
