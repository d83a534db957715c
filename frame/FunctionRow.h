#pragma once

#include "frame/FunctionCode.h"
#include "frame/ReadingRecord.h"
#include "frame/ValueRule.h"

#include <array>
#include <cstdint>
#include <span>

namespace norvalis {

// How one test function packs its settings and values into a frame.
struct FunctionRow {
    // Where one flag comes from.
    struct Flag {
        enum class Source : std::uint8_t {
            None,          // the function leaves the flag 0
            Indicator,     // a bit of the indicator byte
            TestState,     // a bit of the test-state byte
            SettingEquals, // a setting byte equal to a value
        };
        Source source = Source::None;
        std::uint8_t at = 0;     // bit number, or the frame offset of the setting byte
        std::uint8_t equals = 0; // SettingEquals: the value that sets the flag

        std::uint8_t read(std::span<const std::uint8_t> frame) const;
    };
    using Step = void (*)(ReadingRecord& record, std::span<const std::uint8_t> frame);

    FunctionCode function = FunctionCode::Earth;
    Flag cal = {}, beep = {}, lock = {}, testFlag = {}, test = {};
    // Which setting bytes are codes of the function: iSubFunc B3, iSubFuncF2 B4,
    // iSubFuncF3 B5, iSubFuncF4 B6.
    bool subFunc = false, subFuncF2 = false, subFuncF3 = false, subFuncF4 = false;
    std::uint8_t valueCount = 2;     // values decoded, and value-state bits read
    std::array<ValueRule, 4> values = {}; // the first valueCount are used
    bool voltages = false;           // the frame carries the supply-voltage triplet
    bool sentinelTexts = false;      // no data and overload also replace the value texts
    Step afterValues = nullptr;      // extra members, before the sentinels are applied
    Step afterSentinels = nullptr;   // extra members, after
};

} // namespace norvalis
