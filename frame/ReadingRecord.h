#pragma once

#include "frame/ValueField.h"

#include <cstdint>

namespace norvalis {

// The decoded state of one 36-byte frame, copied whole between decoder, link handler and
// live screen. Members in declaration order of the record layout; a new record is all zero.
struct ReadingRecord {
    bool bRecord = false;
    std::uint8_t bWarnFlag = 0;
    std::uint8_t bCalFlag = 0;
    std::uint8_t bBeepFlag = 0;
    std::uint8_t bHoldFlag = 0;
    std::uint8_t bLockFlag = 0;
    std::uint8_t bAlarmFlag = 0;
    std::uint8_t bHighFlag = 0;
    std::uint8_t bTestFlag = 0;
    std::uint8_t bTestRet = 0;
    std::uint8_t bTest = 0;
    std::uint8_t iFunction = 0;
    std::uint8_t iSubFunc = 0;
    std::uint8_t iSubFuncF2 = 0;
    std::uint8_t iSubFuncF3 = 0;
    std::uint8_t iSubFuncF4 = 0;
    ValueField ValData1;
    ValueField ValData2;
    ValueField ValData3;
    ValueField ValData4;
    ValueField x120;
    ValueField x12180;
    ValueField x10;
    ValueField x1180;
    ValueField x50;
    ValueField x5180;
    double dLpe = 0.0;
    double dNpe = 0.0;
    double dLn = 0.0;
    double dUf = 0.0;
    double dUl = 0.0;
    Text strfunction;
    Text strValue1;
    Text strValue2;
    Text strUnit1;
    Text strUnit2;
    Text strF1Name;
    Text strF1Value;
    Text strF2Name;
    Text strF2Value;
    Text strF3Name;
    Text strF3Value;
    Text strF4Name;
    Text strF4Value;
    Text strRCD1;
    Text strRCD2;
    Text strRCD3;
    Text strRCD4;
    Text strRCD5;
    Text strRCD6;
    Text strNpe;
    Text strLpe;
    Text strLn;
    Text strUL;
    Text strUF;
    std::uint8_t bottompicIndex = 0;

    bool operator==(const ReadingRecord&) const = default;
};

} // namespace norvalis
