/*
 * Keeps the verdict for the reading on display. Ordinary readings are judged one at a time, while
 * RCD Auto readings fill a set of slots that is judged as one sequence. present() has to run after
 * the model has shown the record, because it reads the model's labels to learn which rows are
 * blank.
 */
#include "live/model/LiveVerdict.h"

#include "frame/FunctionCode.h"
#include "live/model/DisplayModel.h"

#include <cstdio>

namespace norvalis {

namespace {
const Verdict kNoVerdict;

std::string shortNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}
} // namespace

void LiveVerdict::present(const ReadingRecord& record, const DisplayModel& model)
{
    // Leaving Auto mode empties the slots, so the next sequence starts without trip times from the
    // previous one.
    if (!isFunction(record.iFunction, FunctionCode::RcdAuto)) {
        slots_ = {};
        if (judged_ == record)
            return;
        verdict_ = judge_.judge(record);
        judged_ = record;
        return;
    }
    // An Auto verdict also depends on the slots and labels, so an equal record is judged again
    // here; the reset makes the next ordinary reading be judged afresh too.
    judged_.reset();
    const ReadingJudge::AutoSlots own = ReadingJudge::slotsOf(record);
    for (int i = 0; i < kRows; ++i) {
        if (own[i].strValD1)
            slots_[i] = own[i];
        // The table shows one trip time at a time but keeps the others until it is cleared.
        if (model.label(rcdValueLabel(i + 1)).text == DisplayModel::kBlankTripTime)
            slots_[i] = ValueField{};
    }
    verdict_ = judge_.judgeSequence(record, slots_);
}

void LiveVerdict::clear()
{
    judged_.reset();
    slots_ = {};
    verdict_ = Verdict{};
}

const Verdict& LiveVerdict::row(int row) const
{
    // Only a sequence verdict has one check per step. Row 1 then reads checks[0].
    if (row < 1 || row > kRows || verdict_.checks.size() != ReadingJudge::kAutoSteps)
        return kNoVerdict;
    return verdict_.checks[static_cast<std::size_t>(row - 1)];
}

bool LiveVerdict::rowFailed(int row) const
{
    return this->row(row).result == Verdict::Result::Fail;
}

std::string LiveVerdict::describe(const Verdict& verdict)
{
    if (!verdict.judged())
        return {};
    std::string text = verdict.rule;
    if (verdict.value) {
        text += ": " + shortNumber(*verdict.value);
        if (!verdict.unit.empty())
            text += " " + verdict.unit;
        text += " (limit " + verdict.limit + ")";
    }
    if (!verdict.note.empty())
        text += "; " + verdict.note;
    // A sequence names the steps that failed it.
    for (const Verdict& check : verdict.checks)
        if (check.result == Verdict::Result::Fail)
            text += " | failed " + describe(check);
    return text;
}

} // namespace norvalis
