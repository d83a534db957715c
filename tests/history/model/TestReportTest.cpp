// The multi-page test report, read back with pdfinfo, pdftotext (-layout and -bbox) and pdffonts.
#include "history/model/TestReport.h"
#include "tests/history/model/PdfTools.h"
#include "tests/platform/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace norvalis {
namespace {

using test::PdfTools;

// A4 is 210 mm wide, so 210 / 25.4 * 72 gives 595.276 points, the unit of the pdftotext boxes.
constexpr double kA4Width = 595.276;
// 15 mm in points, about 42.52. The right edge for text is therefore near 595.28 - 42.52 = 552.76.
constexpr double kMargin = 15.0 / 25.4 * 72.0;

// A word of pdftotext -bbox with its page (1-based) and its whole box.
struct Box {
    int page;
    double xMin, yMin, xMax, yMax;
    std::string text;
};

// Runs one pattern with two alternatives over the output, so page starts and words arrive in
// document order and a running counter is enough to give each word its page. Tests keep pointers
// into the returned vector, so it must stay unchanged while they use them.
std::vector<Box> boxes(const std::filesystem::path& pdf)
{
    const std::string html = PdfTools::run("pdftotext -bbox " + PdfTools::quoted(pdf) + " -");
    static const std::regex item("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                                 "yMax=\"([\\d.]+)\">([^<]*)</word>");
    std::vector<Box> found;
    int page = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), item); it != std::sregex_iterator(); ++it) {
        // Group 1 is empty only when the "<page " alternative matched. The counter starts at 0, so
        // the first page tag makes it 1 before any word of that page is stored.
        if ((*it)[1].length() == 0) {
            ++page;
            continue;
        }
        found.push_back({page, std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]),
                         (*it)[5]});
    }
    return found;
}

// The project name and operator return as the PDF's Title and Author, so a change here also
// changes what the tests expect, including the golden text.
RecordData record(const std::string& projectName)
{
    RecordData r;
    r.setRecordId(1);
    r.setProjectName(projectName);
    r.setCompany("Tarsel Elektro");
    r.setOperators("Olvan Ruse");
    r.setAddres("Corvella 3, Lindenfeld");
    r.setStartTime("2026-12-18 10:11:12");
    r.setEndTime("2026-12-18 ");
    r.setDates("10:11:12");
    r.setSerial("QV-7310-0042");
    return r;
}

// The name "S_<dataId>" is a single word without spaces, so a test can look up a row by it. Record
// id 1 matches record(), and callers pass " " where a reading has no comment.
MeasureData measure(int dataId, const std::string& parameters, const std::string& result, const std::string& comments)
{
    MeasureData m;
    m.setDataId(dataId);
    m.setRecordId(1);
    m.setDataName("S_" + std::to_string(dataId));
    m.setFunction("RCD x1 0°");
    m.setParameters(parameters);
    m.setResult(result);
    m.setDateTime("2026-12-18 10:11:12");
    m.setComments(comments);
    return m;
}

// Value and limit are the same for both outcomes. A failed verdict still holds 28 against ≤ 300
// ms, so FAIL can only come from the stored result, not from judging the value again.
CaptureVerdict verdict(int dataId, bool passed, const std::string& settings = "protectiveDevice=B32\nrcdRatedCurrent=30")
{
    return CaptureVerdict{dataId, passed ? "pass" : "fail", "28", "ms", "≤ 300 ms", "RCD ×1 ≤ 300 ms", "", settings};
}

// Three readings: a pass, a fail with a comment and a long parameters text, one never judged.
TestReport threeReadings(const std::string& projectName = "Mill Lane", TestReport::Paper paper = TestReport::Paper::A4)
{
    // The layout test finds this text by the word "wrap" and expects it exactly once below the
    // header, so no other text of the report may contain it.
    const std::string longParameters =
        "RCD=X1,Trip current=30mA,Type Of RCD=AC G,0°/180°=0°,a long parameters text that has to wrap endmark";
    // The map has no entry for dataId 3, which is how a reading without a verdict is expressed.
    return TestReport(record(projectName),
                      {measure(1, "RCD=X1,Trip current=30mA", "28ms", " "),
                       measure(2, longParameters, "412ms", "Socket 4 behind the fridge"),
                       measure(3, "V/Phase=L-PE", "230V", " ")},
                      {{1, verdict(1, true)}, {2, verdict(2, false)}}, paper);
}

class TestReportTest : public ::testing::Test {
protected:
    // Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns a path. After a failed write the test goes on with that path.
    std::filesystem::path written(const TestReport& report, const std::string& name = "report.pdf")
    {
        const std::filesystem::path path = folder_.path() / name;
        EXPECT_TRUE(report.write(path));
        return path;
    }
    // Starts pdfinfo anew on each call and returns the rest of the line after "key:", or an empty
    // string when the key is not found. The key goes into the pattern as it is, so regex
    // characters in it would act as such.
    static std::string info(const std::filesystem::path& pdf, const std::string& key)
    {
        const std::string text = PdfTools::run("pdfinfo " + PdfTools::quoted(pdf));
        std::smatch match;
        return std::regex_search(text, match, std::regex(key + ":\\s+([^\\n]*)")) ? match[1].str() : "";
    }
    test::TemporaryFolder folder_;
};

TEST_F(TestReportTest, ThreeReadingsMatchTheGoldenLayoutOnOneA4Page)
{
    const std::filesystem::path pdf = written(threeReadings());
    EXPECT_EQ(info(pdf, "Pages"), "1");
    EXPECT_EQ(info(pdf, "Page size"), "595 x 842 pts (A4)");
    EXPECT_EQ(info(pdf, "Title"), "Mill Lane");
    EXPECT_EQ(info(pdf, "Author"), "Olvan Ruse");
    EXPECT_EQ(info(pdf, "Creator").rfind("Norvalis ", 0), 0u) << info(pdf, "Creator");

    // The comparison is exact, spaces and line breaks included, so any change of layout or fixture
    // text needs a new golden file. If the file can't be opened, the expected text is empty and
    // the comparison fails.
    std::ifstream golden(std::filesystem::path(NORVALIS_HISTORY_DATA_DIR) / "test_report_three.txt");
    const std::string expected((std::istreambuf_iterator<char>(golden)), std::istreambuf_iterator<char>());
    EXPECT_EQ(PdfTools::run("pdftotext -layout " + PdfTools::quoted(pdf) + " -"), expected);

    // -bbox: each cell starts at its column's header, and wraps inside its column.
    const std::vector<Box> words = boxes(pdf);
    // Keeps the first occurrence of each title in reading order, so the same word further down, in
    // a row, doesn't replace the header's position.
    std::map<std::string, const Box*> header;
    for (const Box& word : words)
        for (const char* title : {"No", "Function", "Parameters", "Result", "Limit", "Verdict", "Comments"})
            if (word.text == title && !header.count(title))
                header[title] = &word;
    // Must stop the test here: operator[] below would insert a null pointer for a missing title,
    // and it is dereferenced at once.
    ASSERT_EQ(header.size(), 7u);
    const double paramsLeft = header["Parameters"]->xMin, paramsRight = header["Result"]->xMin;
    int paramWords = 0;
    for (const Box& word : words) {
        // Each of these is the first word of its cell in the second reading, so its left edge has
        // to agree with the column header's to within half a point.
        if (word.text == "412ms" || word.text == "FAIL" || word.text == "Socket") {
            const double columnX = word.text == "412ms"  ? header["Result"]->xMin
                                   : word.text == "FAIL" ? header["Verdict"]->xMin
                                                         : header["Comments"]->xMin;
            EXPECT_NEAR(word.xMin, columnX, 0.5) << word.text;
        }
        // y grows downwards, so a yMin beyond the header's yMax means the word lies in the table
        // body.
        if (word.yMin > header["Parameters"]->yMax && word.text.find("wrap") != std::string::npos) {
            EXPECT_GE(word.xMin, paramsLeft - 0.5);
            EXPECT_LE(word.xMax, paramsRight) << "a long parameters text wraps inside its cell";
            ++paramWords;
        }
    }
    // Without this count the two checks above would pass unnoticed if the word were cut off or
    // lost.
    EXPECT_EQ(paramWords, 1);

    const std::string fonts = PdfTools::run("pdffonts " + PdfTools::quoted(pdf));
    std::istringstream lines(fonts);
    int embedded = 0;
    for (std::string line; std::getline(lines, line);) {
        // pdffonts prints a line of column titles and a line of dashes before the fonts.
        if (line.rfind("name", 0) == 0 || line.rfind("----", 0) == 0)
            continue;
        EXPECT_NE(line.find(" yes "), std::string::npos) << "every font embedded: " << line;
        ++embedded;
    }
    // An empty font list would skip the loop's check altogether, so at least one font line is
    // required.
    EXPECT_GE(embedded, 1);
}

// Case and surrounding blanks don't matter in the setting, while an unset or unknown value such as
// "a3" falls back to A4. Letter is 8.5 by 11 inches, which is 612 by 792 points.
TEST_F(TestReportTest, TheSettingChoosesLetterPaper)
{
    EXPECT_EQ(TestReport::paperOf(std::string("letter")), TestReport::Paper::Letter);
    EXPECT_EQ(TestReport::paperOf(std::string(" Letter ")), TestReport::Paper::Letter);
    EXPECT_EQ(TestReport::paperOf(std::string("a4")), TestReport::Paper::A4);
    EXPECT_EQ(TestReport::paperOf(std::nullopt), TestReport::Paper::A4);
    EXPECT_EQ(TestReport::paperOf(std::string("a3")), TestReport::Paper::A4);
    const std::filesystem::path pdf = written(threeReadings("Mill Lane", TestReport::Paper::Letter));
    EXPECT_EQ(info(pdf, "Page size"), "612 x 792 pts (letter)");
}

TEST_F(TestReportTest, ACjkProjectNameWrapsInsideItsField)
{
    // The name has no spaces, so a line break has to fall between two characters. The empty
    // std::string in the middle is needed because two literals can't be joined with +.
    const std::string name = "测试项目" + std::string() + "北京市朝阳区建国路八十八号现代城大厦十二层电气安装检测项目第二期工程";
    const std::filesystem::path pdf = written(threeReadings(name));
    EXPECT_EQ(QString::fromStdString(info(pdf, "Title")), QString::fromStdString(name));
    const std::vector<Box> words = boxes(pdf);
    int cjk = 0;
    for (const Box& word : words)
        if (static_cast<unsigned char>(word.text[0]) >= 0xE0) {
            EXPECT_LE(word.xMax, kA4Width - kMargin + 0.5) << word.text;
            ++cjk;
        }
    EXPECT_GE(cjk, 2) << "the name on more than one line (and in the footer)";
}

TEST_F(TestReportTest, AThousandReadingsPaginateWithHeaderFooterAndStoredVerdicts)
{
    std::vector<MeasureData> measures;
    std::map<std::int64_t, CaptureVerdict> verdicts;
    for (int i = 1; i <= 1000; ++i) {
        // "end<i>" is the last word of the parameters, so it marks the row's last line as the name
        // marks its first. The result repeats after 400: reading 401 shows 1ms.
        measures.push_back(measure(i, "RCD=X1,Trip current=30mA,Type Of RCD=AC G, end" + std::to_string(i),
                                   std::to_string(i % 400) + "ms", i % 3 ? " " : "kitchen socket"));
        // Multiples of 7 stay without a verdict, 142 of the 1000, which leaves 858. Of these, the
        // 172 that are multiples of 5 fail and 686 pass.
        if (i % 7)
            verdicts[i] = verdict(i, i % 5 != 0);
    }
    const TestReport report(record("Mill Lane"), measures, verdicts);
    EXPECT_EQ(report.summary().readings, 1000);
    EXPECT_EQ(report.summary().failed + report.summary().passed, static_cast<int>(verdicts.size()));
    const std::filesystem::path pdf = written(report);
    const int pages = std::stoi(info(pdf, "Pages"));
    ASSERT_GT(pages, 10);

    const std::vector<Box> words = boxes(pdf);
    // Indexed by the whole word, so looking up "S_1" doesn't also find "S_10". The pointers refer
    // to the vector above.
    std::map<std::string, std::vector<const Box*>> byText;
    std::map<int, int> headers;
    for (const Box& word : words) {
        byText[word.text].push_back(&word);
        if (word.text == "Parameters")
            ++headers[word.page];
    }
    for (int page = 1; page <= pages; ++page) {
        // The sign block may have a page of its own, without the table.
        if (page < pages || headers.count(page)) {
            // The count() in the condition has to come first, since operator[] would add an entry
            // for a last page that has no header.
            EXPECT_EQ(headers[page], 1) << "the header once on page " << page;
        }
    }
    // "Page N of M" at the right margin of every page.
    std::map<int, const Box*> lastWord;
    // The total can also turn up as a number in the table, so only words below y = 780 on the 842
    // point page count. On the last page N equals M; the later word overwrites the earlier, which
    // leaves M, the one at the right margin.
    for (const Box* word : byText[std::to_string(pages)])
        if (word->yMin > 780)
            lastWord[word->page] = word;
    EXPECT_EQ(static_cast<int>(lastWord.size()), pages);
    for (const auto& [page, word] : lastWord)
        EXPECT_NEAR(word->xMax, kA4Width - kMargin, 1.0) << "page " << page;
    EXPECT_EQ(byText["Page"].size(), static_cast<std::size_t>(pages));

    for (int i = 1; i <= 1000; ++i) {
        // This reference stays valid when the next lookup inserts a key, because std::map doesn't
        // move its elements.
        const std::vector<const Box*>& name = byText["S_" + std::to_string(i)];
        ASSERT_EQ(name.size(), 1u) << "S_" << i << " exactly once";
        const std::vector<const Box*>& end = byText["end" + std::to_string(i)];
        ASSERT_EQ(end.size(), 1u);
        EXPECT_EQ(end[0]->page, name[0]->page) << "row " << i << " is not split across pages";
        // The verdict word on the row's first line, in the Verdict column.
        std::string shown;
        // A verdict belongs to the row when it is on the same page and its top is within one point
        // of the name's. If neither word matches, shown stays empty, as expected for a reading
        // without a verdict.
        for (const Box* mark : byText["PASS"])
            if (mark->page == name[0]->page && std::abs(mark->yMin - name[0]->yMin) < 1)
                shown = "pass";
        for (const Box* mark : byText["FAIL"])
            if (mark->page == name[0]->page && std::abs(mark->yMin - name[0]->yMin) < 1)
                shown = "fail";
        const auto stored = verdicts.find(i);
        EXPECT_EQ(shown, stored == verdicts.end() ? "" : stored->second.result) << "row " << i;
    }
    // -f and -l both name the last page, so a signature printed on an earlier page wouldn't
    // satisfy the check.
    EXPECT_NE(PdfTools::run("pdftotext -f " + std::to_string(pages) + " -l " + std::to_string(pages) + " " +
                            PdfTools::quoted(pdf) + " -")
                  .find("Tested by"),
              std::string::npos)
        << "the signature on the last page";
}

// The parent folder "missing" is never created, so the file can't be opened. The write has to
// return false and fill in the error text.
TEST_F(TestReportTest, AReportThatCannotBeWrittenLeavesNoFile)
{
    std::string error;
    const std::filesystem::path path = folder_.path() / "missing" / "report.pdf";
    EXPECT_FALSE(threeReadings().write(path, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace norvalis
