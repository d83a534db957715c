// Records as JSON, read back by Python's json module.
#include "cli/RecordJson.h"
#include "tests/cli/JsonCanon.h"
#include "tests/frame/TourCapture.h"
#include "tests/frame/Decode.h"

#include <gtest/gtest.h>

#include <limits>

namespace norvalis {
namespace {

using test::JsonCanon;

// Texts JSON must escape, non-ASCII text, "" beside absent, and doubles that print badly
// when written carelessly.
ReadingRecord awkwardRecord()
{
    ReadingRecord r;
    r.bRecord = true;
    r.bWarnFlag = 1;
    r.iFunction = 255;
    r.strfunction = std::string("quote\" backslash\\ slash/ tab\t nl\n cr\r bs\b ff\f nul") + '\0' +
                    " ctl\x01\x1f del\x7f";
    r.strValue1 = "Ω ° µ € 𝄞";
    r.strValue2 = "";
    r.strUF = "UF:--- ";
    r.ValData1.ValD1 = -0.0;
    r.ValData2.ValD1 = 0.06999999999999999;
    r.ValData3.ValD1 = 5e-324;
    r.ValData4.ValD1 = std::numeric_limits<double>::max();
    r.x120.ValD1 = 5000001.0;
    r.x12180.ValD1 = 5000002.0;
    r.x10.ValD1 = -6.5535e-11;
    r.x1180.ValD1 = 0.1;
    r.dLpe = -230.0;
    r.dNpe = 1e21;
    r.dLn = 123456789012345678.0;
    r.dUf = 12.34;
    r.dUl = 65535.0;
    r.bottompicIndex = 5;
    return r;
}

TEST(RecordJson, ReadsBackExactlyWithAnIndependentReader)
{
    // Texts far longer than a usual line, mostly characters that escape to six.
    ReadingRecord longTexts;
    longTexts.strValue1 = std::string(5000, '\x01') + std::string(3000, '"');
    longTexts.x5180.strUnitD1 = std::string(20000, 'x');
    longTexts.strUF = std::string(7000, '\\');
    std::vector<ReadingRecord> records = {awkwardRecord(), ReadingRecord{}, longTexts};
    for (const FrameParts& parts : test::TourCapture::frames())
        records.push_back(test::Decode::frame(parts));
    std::string lines;
    for (const ReadingRecord& r : records) {
        const std::string line = cli::RecordJson::line(r);
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one object per line";
        lines += line + "\n";
    }
    const auto read = JsonCanon::read(lines);
    ASSERT_EQ(read.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        JsonCanon::expectRecord(read[i], records[i], "record " + std::to_string(i));
}

} // namespace
} // namespace norvalis
