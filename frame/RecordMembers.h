/*
 * Walks a record or a value field member by member, calling the visitor method that fits each
 * member's type with the member's name and value. Code that handles records supplies only a
 * visitor and so needs no member list of its own. The visitor is passed by reference and can build
 * up its result across the calls. Nested value fields are handed over whole, and a visitor that
 * wants their members calls visit() again on them.
 */
#pragma once

#include "frame/MemberCount.h"
#include "frame/ReadingRecord.h"

namespace norvalis {

// Hands every member of a record, or of a value field, to a visitor under its own name, in
// declaration order: the one list of members that writers and readers of records share.
// A visitor has flag(name, bool), code(name, std::uint8_t), number(name, double),
// text(name, const Text&) and, for records, value(name, const ValueField&).
class RecordMembers {
public:
    // Compares the struct with a fixed number, not with the calls below, so a new member needs
    // both a raised count and its own call. Renaming or reordering members leaves the count at 56
    // and passes unnoticed, and so does swapping one member for another.
    static_assert(memberCount<ReadingRecord>() == 56, "a new member of ReadingRecord belongs in visit() below");
    static_assert(memberCount<ValueField>() == 7, "a new member of ValueField belongs in visit() below");

    // Name and member are written separately in each call, so they have to be kept equal by hand.
    template <class Visitor>
    static void visit(const ReadingRecord& r, Visitor& visitor)
    {
        // The one bool of the record; the other flags are stored as bytes and go through code(),
        // which keeps their numeric value.
        visitor.flag("bRecord", r.bRecord);
        visitor.code("bWarnFlag", r.bWarnFlag);
        visitor.code("bCalFlag", r.bCalFlag);
        visitor.code("bBeepFlag", r.bBeepFlag);
        visitor.code("bHoldFlag", r.bHoldFlag);
        visitor.code("bLockFlag", r.bLockFlag);
        visitor.code("bAlarmFlag", r.bAlarmFlag);
        visitor.code("bHighFlag", r.bHighFlag);
        visitor.code("bTestFlag", r.bTestFlag);
        visitor.code("bTestRet", r.bTestRet);
        visitor.code("bTest", r.bTest);
        visitor.code("iFunction", r.iFunction);
        visitor.code("iSubFunc", r.iSubFunc);
        visitor.code("iSubFuncF2", r.iSubFuncF2);
        visitor.code("iSubFuncF3", r.iSubFuncF3);
        visitor.code("iSubFuncF4", r.iSubFuncF4);
        visitor.value("ValData1", r.ValData1);
        visitor.value("ValData2", r.ValData2);
        visitor.value("ValData3", r.ValData3);
        visitor.value("ValData4", r.ValData4);
        visitor.value("x120", r.x120);
        visitor.value("x12180", r.x12180);
        visitor.value("x10", r.x10);
        visitor.value("x1180", r.x1180);
        visitor.value("x50", r.x50);
        visitor.value("x5180", r.x5180);
        visitor.number("dLpe", r.dLpe);
        visitor.number("dNpe", r.dNpe);
        visitor.number("dLn", r.dLn);
        visitor.number("dUf", r.dUf);
        visitor.number("dUl", r.dUl);
        // Texts are passed as Text, not as characters, so a visitor can still tell an absent text
        // from "".
        visitor.text("strfunction", r.strfunction);
        visitor.text("strValue1", r.strValue1);
        visitor.text("strValue2", r.strValue2);
        visitor.text("strUnit1", r.strUnit1);
        visitor.text("strUnit2", r.strUnit2);
        visitor.text("strF1Name", r.strF1Name);
        visitor.text("strF1Value", r.strF1Value);
        visitor.text("strF2Name", r.strF2Name);
        visitor.text("strF2Value", r.strF2Value);
        visitor.text("strF3Name", r.strF3Name);
        visitor.text("strF3Value", r.strF3Value);
        visitor.text("strF4Name", r.strF4Name);
        visitor.text("strF4Value", r.strF4Value);
        visitor.text("strRCD1", r.strRCD1);
        visitor.text("strRCD2", r.strRCD2);
        visitor.text("strRCD3", r.strRCD3);
        visitor.text("strRCD4", r.strRCD4);
        visitor.text("strRCD5", r.strRCD5);
        visitor.text("strRCD6", r.strRCD6);
        visitor.text("strNpe", r.strNpe);
        visitor.text("strLpe", r.strLpe);
        visitor.text("strLn", r.strLn);
        visitor.text("strUL", r.strUL);
        visitor.text("strUF", r.strUF);
        visitor.code("bottompicIndex", r.bottompicIndex);
    }

    // Chosen by the type of the first argument. It never calls value(), so a visitor used only on
    // value fields can do without that method.
    template <class Visitor>
    static void visit(const ValueField& v, Visitor& visitor)
    {
        visitor.number("ValD1", v.ValD1);
        visitor.text("strValD1", v.strValD1);
        visitor.code("pointPosD1", v.pointPosD1);
        visitor.text("strUnitD1", v.strUnitD1);
        visitor.code("NoData", v.NoData);
        visitor.code("OlData", v.OlData);
        visitor.code("bLess", v.bLess);
    }
};

} // namespace norvalis
