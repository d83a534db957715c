#pragma once

#include "verdict/ReadingJudge.h"

#include <array>
#include <optional>
#include <string>

namespace norvalis {

class DisplayModel;

// The verdict the live screen shows for the current reading, and the RCD Auto rows that
// failed. An Auto sequence is judged over the steps the table shows: the slots arrive one
// reading at a time, and a row the table has blanked takes its slot with it.
class LiveVerdict {
public:
    static constexpr int kRows = static_cast<int>(ReadingJudge::kAutoSteps);

    explicit LiveVerdict(ReadingJudge judge = ReadingJudge()) : judge_(std::move(judge)) {}

    void setJudge(ReadingJudge judge)
    {
        judge_ = std::move(judge);
        judged_.reset();
    }
    const ReadingJudge& judge() const { return judge_; }
    // After `model` has presented `record`.
    void present(const ReadingRecord& record, const DisplayModel& model);
    // Back to no verdict (the tester went away).
    void clear();

    const Verdict& verdict() const { return verdict_; }
    // Row 1..6 of the RCD Auto table.
    bool rowFailed(int row) const;
    const Verdict& row(int row) const;

    // The rule with the measured value and the limit, for the tooltip and screen readers:
    // "RCD ×1 ≤ 300 ms: 28 ms (limit ≤ 300 ms)", followed by each failed step of a sequence.
    // Empty when there is no limit.
    static std::string describe(const Verdict& verdict);

private:
    ReadingJudge judge_;
    // The reading last judged, outside an Auto sequence: the same reading again (readings
    // repeat many times a second) has the same verdict.
    std::optional<ReadingRecord> judged_;
    ReadingJudge::AutoSlots slots_{};
    Verdict verdict_;
};

} // namespace norvalis
