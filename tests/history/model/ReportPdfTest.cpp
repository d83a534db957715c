// The PDF report, read back with pdfinfo, pdftotext and pdftoppm.
#include "history/model/RecordReport.h"
#include "history/model/ReportPdf.h"
#include "tests/history/model/PdfTools.h"
#include "tests/history/model/ReportFixtures.h"
#include "tests/platform/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace norvalis {
namespace {

using test::PdfTools;

// Headings for the layout tests, which build a ReportPdf by hand; the test of ReportPdf::of
// compares with the headings RecordReport gives instead.
const QString kRecordTitle = QStringLiteral(
    "Name          Company          Address          Operator          Date          Serial_Number          Samples\n");
const QString kMeasureTitle =
    QStringLiteral("NO          Data Name          Function          Parameters          Result          Date Time\n");

// A row that fits on one line: with a one-digit id it has 61 UTF-16 units, far below the 167 at
// which a row is split. The id comes first so that a test can find the row by its first word.
QString shortRow(int dataId)
{
    return QString::number(dataId) + QStringLiteral("     S_1     LOOP     230V     0.42Ω     2014-05-12 10:11:12");
}

// Fills the fields directly rather than through ReportPdf::of, so a test can choose line lengths
// and row counts no real record needs to have.
ReportPdf report(const QString& recordContent, std::vector<QString> rows)
{
    ReportPdf pdf;
    pdf.recordTitle = kRecordTitle;
    pdf.recordContent = recordContent;
    pdf.measureTitle = kMeasureTitle;
    pdf.rows = std::move(rows);
    return pdf;
}

// The top left corner of the first word that begins with `first` (pdftotext leaves out what
// runs past the page's edge).
std::pair<double, double> lineStart(const std::vector<PdfTools::Word>& words, const std::string& first)
{
    // rfind with position 0 matches only at the start of a word. The first match in pdftotext's
    // order wins, so the text searched for must not begin an earlier word. The -1 returned for no
    // match lies off the page and fails the position checks.
    for (const PdfTools::Word& word : words)
        if (word.text.rfind(first, 0) == 0)
            return {word.x, word.y};
    return {-1, -1};
}

class ReportPdfTest : public ::testing::Test {
protected:
    std::filesystem::path written(const ReportPdf& pdf, const std::string& name = "report.pdf")
    {
        const std::filesystem::path path = folder_.path() / name;
        // EXPECT rather than ASSERT, because a fatal gtest assertion can only stand in a function
        // returning void. After a failed write the path is still returned, and the checks that
        // read it fail as well.
        EXPECT_TRUE(pdf.write(path));
        return path;
    }
    test::TemporaryFolder folder_;
};

// Up to 19 rows the page keeps its 792 points. From 20 rows on the height is 120 plus 20 for a
// short row and 30 for one that needs two lines: 20 short rows give 120 + 400 = 520, and 18 short
// with 2 long give 120 + 360 + 60 = 540. The page may therefore be lower than 792, and it is the
// number of rows, not of lines, that decides.
TEST_F(ReportPdfTest, PageHeightFollowsTheNumberAndLengthOfRows)
{
    struct Case {
        const char* name;
        int shortRows;
        int longRows;
        int height;
    };
    const Case cases[] = {
        {"no rows", 0, 0, 792},
        {"19 rows", 19, 0, 792},
        {"20 short rows", 20, 0, 520},
        {"18 short and 2 long rows", 18, 2, 540},
        {"30 short rows", 30, 0, 720},
    };
    for (const Case& c : cases) {
        std::vector<QString> rows(c.shortRows, shortRow(1));
        // 167 units is the shortest length that makes a row take a second line.
        rows.insert(rows.end(), c.longRows, QString(167, QLatin1Char('x')));
        const ReportPdf pdf = report(QStringLiteral("Plant\n"), rows);
        EXPECT_EQ(pdf.pageHeight(), c.height) << c.name;
        EXPECT_EQ(PdfTools::pagesAndSize(written(pdf)), "1 612x" + std::to_string(c.height)) << c.name;
    }
    // getPDFHeight() gives the bare sum without the 792 used for short reports, so no rows leave
    // just the 120.
    EXPECT_EQ(report({}, {}).getPDFHeight(), 120);
}

// "N WxH" for every page, from pdfinfo's per-page lines.
std::vector<std::string> pageSizes(const std::filesystem::path& pdf)
{
    // The last page asked for is far beyond any page count used here, so pdfinfo lists each page
    // there is. The page number is padded with a varying number of blanks, hence the " +" in the
    // pattern.
    const std::string info = PdfTools::run("pdfinfo -f 1 -l 100000 " + PdfTools::quoted(pdf));
    static const std::regex line("Page +(\\d+) size: +([\\d.]+) x ([\\d.]+) pts");
    std::vector<std::string> sizes;
    for (auto it = std::sregex_iterator(info.begin(), info.end(), line); it != std::sregex_iterator(); ++it)
        sizes.push_back((*it)[1].str() + " " + (*it)[2].str() + "x" + (*it)[3].str());
    return sizes;
}

TEST_F(ReportPdfTest, AReportTallerThanReadersAcceptGoesOnOverFurtherPages)
{
    struct Case {
        const char* name;
        int rows;
        std::vector<std::string> pages;
    };
    // 714 rows make the single page exactly 14,400 points high. Beyond, the first page holds
    // those 714 rows under its header and each further page 717 rows from its top (26 points
    // down), keeping the 34 points the single page keeps below its last row.
    const Case cases[] = {
        {"714 rows: the single page", 714, {"1 612x14400"}},
        {"715 rows", 715, {"1 612x14400", "2 612x80"}},
        {"1,000 rows", 1000, {"1 612x14400", "2 612x5780"}},
        {"2,000 rows", 2000, {"1 612x14400", "2 612x14400", "3 612x11440"}},
    };
    // For 1,000 rows, 286 remain after the first page, so the second is 26 + 286 * 20 + 34 = 5780
    // points high. For 2,000 rows, 2000 - 714 - 717 = 569 remain for the third: 26 + 11380 + 34 =
    // 11440.
    for (const Case& c : cases) {
        std::vector<QString> rows;
        for (int i = 1; i <= c.rows; ++i)
            rows.push_back(shortRow(i));
        const std::filesystem::path path = written(report(QStringLiteral("Plant\n"), rows));
        EXPECT_EQ(pageSizes(path), c.pages) << c.name;
        if (c.rows != 1000)
            continue;
        // Every row once, whole, and the rows of a continued page from its top.
        std::map<std::string, int> seen;
        // Lines start at x = 30, so the limit of 31 keeps only the first word of each line.
        // Without the three words that begin the header lines, what is left are the row ids.
        for (const PdfTools::Word& word : PdfTools::words(path))
            if (word.x < 31 && word.text != "Name" && word.text != "NO" && word.text != "Plant")
                ++seen[word.text];
        // The size has to be checked before the loop below, since looking up a missing id with []
        // would add it to the map.
        EXPECT_EQ(seen.size(), 1000u);
        for (int i = 1; i <= 1000; ++i)
            EXPECT_EQ(seen[std::to_string(i)], 1) << "row " << i;
        const std::string second = PdfTools::run("pdftotext -f 2 -l 2 -layout " + PdfTools::quoted(path) + " -");
        // The blank after 715 makes sure the whole id is compared. If the second page had no text,
        // substr would throw and the test would fail.
        EXPECT_EQ(second.substr(second.find_first_not_of(" \n"), 4), "715 ") << "page 1 holds 714 rows";
    }
}

// Checks one layout in two ways: pdftotext gives the position of the text, and a rendering at one
// pixel per point gives the position of the lines. L is the height of the rule below the record
// line; it is 61 for a single line and 71 here, because the split adds 10, and what follows moves
// down with it.
TEST_F(ReportPdfTest, TextsAndRulesStandWhereTheLayoutPutsThem)
{
    // A record line split after 165 units (L = 71); rows: short, 167 units (two lines), short.
    const QString longRow = QStringLiteral("8") + QString(166, QLatin1Char('x'));
    const ReportPdf pdf = report(QString(165, QLatin1Char('a')) + QStringLiteral("bbbbb\n"),
                                 {shortRow(7), longRow, QStringLiteral("9     S_2     RCD     30mA     25.1ms     Ω测试")});
    const std::filesystem::path path = written(pdf);
    const std::vector<PdfTools::Word> words = PdfTools::words(path);

    const std::vector<std::pair<std::string, double>> expected = {
        {"Name", 26},                        // record title
        {"aaaa", 46},                        // record line, first part
        {"bbbbb", 56},                       // second part
        {"NO", 76},                          // measurement title at L + 5
        {"7", 96},                           // first row at L + 25
        {"8xxx", 116},                       // 166 units, then the rest 10 lower
        {"x", 126},
        {"9", 146},                          // the next row moved down by the extra 10
    };
    for (const auto& [first, y] : expected) {
        const auto [x, top] = lineStart(words, first);
        EXPECT_NEAR(x, 30, 0.01) << first;
        EXPECT_NEAR(top, y, 0.05) << first;
    }

    // Column 25 lies between the border at 20 and the text at 30, so only horizontal lines cross
    // it. The row rules follow from the text positions: 96 + 15 = 111, 126 + 15 = 141 for the
    // second line of the long row, and 146 + 15 = 161.
    const PdfTools::Raster page = PdfTools::render(path);
    // A rendering that could not be read has height 0 and stops the test here, before its pixels
    // are compared.
    ASSERT_EQ(page.height, 792);
    // Border top and bottom, the rules at 41, L, L + 20, and under each row (y + 15).
    EXPECT_EQ(page.darkRowsAt(25), (std::vector<int>{20, 41, 71, 91, 111, 141, 161, 772}));
    // Row 400 is below the last row rule at 161, so it meets only the side borders, at 20 and at
    // 612 - 20 = 592.
    EXPECT_EQ(page.darkColumnsAt(400), (std::vector<int>{20, 592}));
}

TEST_F(ReportPdfTest, ARecordLineThatStepsOverTheWidthStaysOneLine)
{
    // 165 units of width 1, then a character of 3 UTF-8 bytes: from 165 to 167, no split.
    const ReportPdf pdf = report(QString(165, QLatin1Char('a')) + QStringLiteral("测b\n"), {shortRow(7)});
    const std::vector<PdfTools::Word> words = PdfTools::words(written(pdf));
    EXPECT_NEAR(lineStart(words, "NO").second, 66, 0.05); // L = 61
    // With L = 61 the title rule is at 81 and the row's text at 86, which puts the rule below the
    // row at 86 + 15 = 101.
    EXPECT_EQ(PdfTools::render(folder_.path() / "report.pdf").darkRowsAt(25),
              (std::vector<int>{20, 41, 61, 81, 101, 772}));
}

TEST_F(ReportPdfTest, SplitsCountDisplayWidthAndNeverCutASurrogatePair)
{
    const QString pair = QString::fromUtf8("😀"); // two UTF-16 units, each of width 1
    const QString a = QStringLiteral("a");
    struct Case {
        const char* name;
        QString text;
        // Index of the UTF-16 unit that begins the second line, or -1 if the text stays on one
        // line.
        qsizetype split;
    };
    // The expected values follow one rule: the split comes before the character that brings the
    // width to exactly 166, where a CJK character counts 2. So 90 CJK characters split at 82, as
    // the 83rd reaches 166, while 165 letters and a CJK character go from 165 to 167 and never
    // split. In the last case the 166th unit is the second half of a pair, so the split moves back
    // to 164.
    const Case recordLines[] = {
        {"160 ASCII", a.repeated(160), -1},
        {"166 ASCII", a.repeated(166), 165},
        {"170 ASCII", a.repeated(170), 165},
        {"170 two-byte", QString::fromUtf8("Ω").repeated(170), 165},
        {"164 ASCII then a CJK character", a.repeated(164) + QStringLiteral("测bb"), 164},
        {"165 ASCII then a CJK character", a.repeated(165) + QStringLiteral("测bb"), -1},
        {"90 CJK characters", QStringLiteral("测").repeated(90), 82},
        {"165 ASCII then a pair", a.repeated(165) + pair, 165},
        {"164 ASCII then a pair", a.repeated(164) + pair + a, 164},
    };
    for (const Case& c : recordLines)
        EXPECT_EQ(ReportPdf::recordContentSplit(c.text), c.split) << c.name;

    // Rows count UTF-16 units, not display width: 166 CJK characters still fit. The cut is at 166
    // unless that falls inside a pair; with the pair at indexes 165 and 166 it moves back to 165,
    // and with the pair at 164 and 165 it can stay.
    const Case rows[] = {
        {"166 units", a.repeated(166), -1},
        {"167 units", a.repeated(167), 166},
        {"400 units", a.repeated(400), 166},
        {"166 CJK units", QStringLiteral("测").repeated(166), -1},
        {"a pair at units 166 and 167", a.repeated(165) + pair + a, 165},
        {"a pair at units 165 and 166", a.repeated(164) + pair + a.repeated(2), 166},
    };
    for (const Case& c : rows)
        EXPECT_EQ(ReportPdf::rowSplit(c.text), c.split) << c.name;
}

TEST_F(ReportPdfTest, FontsAreEmbeddedAndNoTitleIsGiven)
{
    // Letters, "Ω" and CJK characters together, so that the check covers whatever fonts the three
    // need.
    const std::filesystem::path path = written(report(QStringLiteral("Plant Ω 测试\n"), {shortRow(7)}));
    const std::string fonts = PdfTools::run("pdffonts " + PdfTools::quoted(path));
    EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
    // Columns: name, type (maybe two words), encoding, emb, sub, uni, object, generation.
    std::istringstream lines(fonts.substr(fonts.find('\n', fonts.find("----")) + 1));
    int fontsSeen = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        const std::vector<std::string> tokens{std::istream_iterator<std::string>(fields), {}};
        ASSERT_GE(tokens.size(), 7u) << line;
        // Counted from the end, because the type may be one word or two. The last five words are
        // emb, sub, uni, object and generation, so the fifth from the end tells whether the font
        // is embedded.
        EXPECT_EQ(tokens[tokens.size() - 5], "yes") << line;
        ++fontsSeen;
    }
    // Without this an empty font list would skip the loop and pass unnoticed.
    EXPECT_GE(fontsSeen, 1);
    const std::string info = PdfTools::run("pdfinfo " + PdfTools::quoted(path));
    // Matches only if the label is there with nothing but blanks behind it, so a title text makes
    // this fail.
    EXPECT_TRUE(std::regex_search(info, std::regex("Title:[ \t]*\n"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Creator:[ \t]*\n"))) << info;
}

TEST_F(ReportPdfTest, AFailedWriteLeavesNoFileUnderTheName)
{
    const ReportPdf pdf = report(QStringLiteral("Plant\n"), {shortRow(7)});
    std::string error;
    EXPECT_FALSE(pdf.write(folder_.path() / "missing" / "report.pdf", &error));
    EXPECT_FALSE(error.empty());
    std::filesystem::create_directory(folder_.path() / "taken.pdf");
    // Cleared so that the message of the first failure cannot satisfy the second check.
    error.clear();
    EXPECT_FALSE(pdf.write(folder_.path() / "taken.pdf", &error));
    EXPECT_FALSE(error.empty());

    // The write must not create the missing parent folder on its own.
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "missing"));
    EXPECT_TRUE(std::filesystem::is_directory(folder_.path() / "taken.pdf"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1); // no temporary left
}

TEST_F(ReportPdfTest, AReportGivesItsHeaderLinesAndOneRowPerMeasurement)
{
    const RecordReport known(test::ReportFixtures::plantRoom(), {test::ReportFixtures::earth(), test::ReportFixtures::rcd()});
    const ReportPdf pdf = ReportPdf::of(known);
    EXPECT_EQ(pdf.recordTitle.toStdString(), known.RecordTitle());
    EXPECT_EQ(pdf.recordContent.toStdString(), known.RecordContent());
    EXPECT_EQ(pdf.measureTitle.toStdString(), known.MeasureTitle());
    // Stops the test before the rows are indexed if their number is wrong.
    ASSERT_EQ(pdf.rows.size(), 2u);
    EXPECT_EQ(pdf.rows[0], QStringLiteral("7     S_1     EARTH     2P     1.52Ω     2014-05-12 10:20:30"));
    EXPECT_EQ(pdf.rows[1], QStringLiteral("9     S_2     RCD     x1 0° 30mA AC     18.4ms     2014-05-12 10:21:05"));

    // An unknown record: the record line is empty and draws nothing; the rest stands as usual.
    const std::filesystem::path path = written(ReportPdf::of(RecordReport(std::nullopt, {})));
    const std::vector<PdfTools::Word> words = PdfTools::words(path);
    // 66 is where the title also stands below a one-line record, so an empty record line keeps its
    // space and the rest does not move up.
    EXPECT_NEAR(lineStart(words, "NO").second, 66, 0.05);
    EXPECT_EQ(PdfTools::pagesAndSize(path), "1 612x792");
}

} // namespace
} // namespace norvalis
