/*
 * Keeps the limits as one compile-time array and hands out rows by id. A row's position is its id,
 * so the lookup is a plain index, and a check during the build holds the array to that order. The
 * rows are constants that last for the whole program, so a returned reference stays valid.
 */
#include "verdict/LimitTable.h"

#include <array>

namespace norvalis {

namespace {

// Infinity lets an open side be compared like a number, since no finite reading crosses it. The ×½
// row is open on both sides, so its interval accepts every time; whether the device tripped has to
// be decided by the code that uses the row.
constexpr double kOpen = LimitRow::kOpen;
using R = LimitRow;

// Our figures for 230 V installations as IEC 60364-6 and BS 7671 generally publish them.
constexpr std::array<LimitRow, LimitRow::kCount> kRows = {{
    {R::kInsulation250, 0.5, kOpen, "MΩ", 1, "IR ≥ 0.5 MΩ at 250 V", false,
     "IEC 60364-6 Table 6.1 and BS 7671 Table 64: SELV and PELV circuits, 250 V d.c."},
    {R::kInsulation500, 1.0, kOpen, "MΩ", 1, "IR ≥ 1.0 MΩ at 500 V", false,
     "IEC 60364-6 Table 6.1 and BS 7671 Table 64: circuits up to 500 V, 500 V d.c."},
    {R::kInsulation1000, 1.0, kOpen, "MΩ", 1, "IR ≥ 1.0 MΩ at 1000 V", false,
     "IEC 60364-6 Table 6.1 and BS 7671 Table 64: circuits above 500 V, 1000 V d.c."},
    {R::kRcdHalf, -kOpen, kOpen, "ms", 0, "RCD ×½ no trip", false,
     "IEC 61008-1 / IEC 61009-1 Table 1, BS 7671 643.8: no trip at half the rated current"},
    {R::kRcdX1General, -kOpen, 300, "ms", 0, "RCD ×1 ≤ 300 ms", false,
     "IEC 61008-1 / IEC 61009-1 Table 1: general type at IΔn"},
    {R::kRcdX1Delayed, 130, 500, "ms", 0, "RCD ×1 130–500 ms (S)", false,
     "IEC 61008-1 / IEC 61009-1 Table 1: type S at IΔn"},
    {R::kRcdX2General, -kOpen, 150, "ms", 0, "RCD ×2 ≤ 150 ms", false,
     "IEC 61008-1 / IEC 61009-1 Table 1: general type at 2 IΔn"},
    {R::kRcdX2Delayed, 60, 200, "ms", 0, "RCD ×2 60–200 ms (S)", false,
     "IEC 61008-1 / IEC 61009-1 Table 1: type S at 2 IΔn"},
    {R::kRcdX5General, -kOpen, 40, "ms", 0, "RCD ×5 ≤ 40 ms", false,
     "IEC 61008-1 / IEC 61009-1 Table 1: general type at 5 IΔn; BS 7671 415.1.1"},
    {R::kRcdX5Delayed, 50, 150, "ms", 0, "RCD ×5 50–150 ms (S)", false,
     "IEC 61008-1 / IEC 61009-1 Table 1: type S at 5 IΔn"},
    {R::kRcdRamp, 0.5, 1.0, "× IΔn", 1, "RCD RAMP", true,
     "IEC 61008-1 / IEC 61009-1 5.3.12: trips between half the rated current and the rated current"},
    {R::kEarthTouchVoltage, -kOpen, 50, "V", 0, "RA × IΔn ≤ 50 V", false,
     "IEC 60364-4-41 and BS 7671 411.5.3: TT system protected by an RCD"},
    {R::kEarthStability, -kOpen, 200, "Ω", 0, "RA ≤ 200 Ω", false,
     "BS 7671 Table 41.5 note and Guidance Note 3: above 200 Ω an electrode may not be stable"},
    {R::kZsCurveB, -kOpen, 0.95 * 230 / 5, "Ω·A", 2, "Zs", true,
     "BS 7671 Table 41.3: type B, Cmin 0.95 × U0 230 V over 5 In"},
    {R::kZsCurveC, -kOpen, 0.95 * 230 / 10, "Ω·A", 2, "Zs", true,
     "BS 7671 Table 41.3: type C, Cmin 0.95 × U0 230 V over 10 In"},
    {R::kZsCurveD, -kOpen, 0.95 * 230 / 20, "Ω·A", 2, "Zs", true,
     "BS 7671 Table 41.3: type D, Cmin 0.95 × U0 230 V over 20 In"},
    {R::kZsAmbient, -kOpen, 0.8, "", 2, "80 % of the tabulated Zs", false,
     "BS 7671 Appendix 3 and Guidance Note 3: a value measured at ambient temperature"},
    {R::kSupplyVoltage, 230 * 0.94, 230 * 1.10, "V", 1, "230 V +10 % / −6 %", false,
     "BS 7671 Appendix 2 and the ESQCR 2002: 230 V +10 % / −6 % at the supply terminals"},
    {R::kBreakingCapacity, -kOpen, 1.0, "× Icn", 1, "PFC", true,
     "IEC 60364-4-43 and BS 7671 434.5.1: breaking capacity at least the prospective fault current"},
    {R::kContinuity, -kOpen, 1.0, "× setting", 2, "R", true,
     "no general limit: the designer's value, given in the continuityMax setting"},
}};

// Also catches a row left out at the end: the array has kCount places, and an unfilled one gets id
// 0, which does not match its index.
constexpr bool rowsInOrder()
{
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (kRows[i].id != i)
            return false;
    return true;
}
// A new id therefore needs its row at the same place in the array, or the build stops here.
static_assert(rowsInOrder(), "each limit row sits at the index of its id");

} // namespace

const LimitRow& LimitTable::row(LimitRow::Id id)
{
    return kRows[id];
}

} // namespace norvalis
