/*
 * Draws a stored record as a PDF test report on A4 or Letter: details, the limits its readings
 * were judged under, a summary, a table running over as many pages as it needs and a signature
 * block. The report object keeps its own record, measurements and verdicts, matched by dataId. To
 * draw, it opens a PDF writer and painter and passes them to a helper that lays out the table,
 * settles the page breaks and page count, and then paints. The finished bytes get their document
 * information last and can be written to a file.
 */
#include "history/model/TestReport.h"

#include "platform/WholeFile.h"
#include "history/model/PdfInfo.h"
#include "history/model/RecordReport.h"
#include "live/model/StoredVerdict.h"
#include "platform/UserDefaults.h"
#include "platform/Version.h"
#include "storage/ServiceDao.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <memory>

namespace norvalis {

namespace {

constexpr double kMargin = 15.0 / 25.4 * 72.0; // 15 mm in points
// Strip kept free above the bottom margin: table rows end at its top edge and the footer is drawn
// inside it.
constexpr double kFooterHeight = 20;
constexpr double kCellPadX = 3;
constexpr double kCellPadY = 2.5;
constexpr double kTablePoints = 7.5;
// Room that must be left under the last row for the signature block; with less, the block moves to
// a new page.
constexpr double kSignHeight = 96;

const QColor kFailRed(200, 0, 0);
const QColor kPassGreen(0, 110, 40);
const QColor kZebra(242, 244, 247);
const QColor kHeaderFill(214, 221, 230);
const QColor kGrid(170, 176, 186);

struct Column {
    const char* title;
    double share; // of the table's width
};
// The shares add up to 1, so the table fills the width between the margins. tableRows() lists its
// cells in this same order, and kVerdictColumn is an index into it.
constexpr std::array<Column, 8> kColumns = {{
    {"No", 0.05},
    {"Data Name", 0.09},
    {"Function", 0.13},
    {"Parameters", 0.22},
    {"Result", 0.12},
    {"Limit", 0.11},
    {"Verdict", 0.08},
    {"Comments", 0.20},
}};
constexpr std::size_t kVerdictColumn = 6;

QFont reportFont(double points, bool bold = false)
{
    // As the one-page report: one family on every machine, embedded; a fallback font supplies
    // what it lacks (CJK) and is embedded as well.
    QFont font(QStringLiteral("Liberation Sans"));
    // Takes fractions, which the table's 7.5 points need.
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QString qt(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A text laid out in a width: at word boundaries, and anywhere inside a word wider than it.
class Block {
public:
    // The device makes the fonts measure at the PDF's resolution, so the height found here is the
    // height drawn.
    Block(const QString& text, const QFont& font, double width, QPaintDevice* device)
        : layout_(std::make_unique<QTextLayout>(text, font, device))
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_->setTextOption(option);
        // Keeps the layout after endLayout(), so drawing a block later does not shape its text
        // again.
        layout_->setCacheEnabled(true);
        layout_->beginLayout();
        for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
            // The width has to be set before the height is read, since setting it is what fills
            // the line with text.
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height_));
            height_ += line.height();
        }
        layout_->endLayout();
    }
    double height() const { return height_; }
    void draw(QPainter& painter, double x, double y, const QColor& color) const
    {
        painter.setPen(color);
        layout_->draw(&painter, QPointF(x, y));
    }

private:
    // QTextLayout can be neither copied nor moved; behind a pointer, a Block can move into a row's
    // vector.
    std::unique_ptr<QTextLayout> layout_;
    double height_ = 0;
};

// One table row: its cells laid out, its height, and its colour of the verdict.
struct Row {
    std::vector<Block> cells;
    double height = 0;
    // Left unset in the header row, which drawRow() paints in the general text colour instead.
    QColor verdictColor;
};

// Draws one document: the page number counts up and is not reset. It keeps references, so the
// report, its data, the writer and the painter must outlive it.
class Drawing {
public:
    Drawing(const TestReport& report, const std::optional<RecordData>& record, const std::vector<MeasureData>& measures,
            const std::map<std::int64_t, CaptureVerdict>& verdicts, QPdfWriter& writer, QPainter& painter)
        : report_(report), record_(record), measures_(measures), verdicts_(verdicts), writer_(writer),
          painter_(painter)
    {
        // In points, which are also painter units at 72 dpi. A4 is 595 by 842: the table is about
        // 510 wide, its "No" column 25.5, and rows end at about 779.5.
        const QSizeF page = writer.pageLayout().fullRectPoints().size();
        width_ = page.width();
        height_ = page.height();
        left_ = kMargin;
        right_ = width_ - kMargin;
        bottom_ = height_ - kMargin - kFooterHeight;
        double x = left_;
        for (const Column& column : kColumns) {
            columnX_.push_back(x);
            columnWidth_.push_back(column.share * (right_ - left_));
            x += column.share * (right_ - left_);
        }
    }

    bool draw()
    {
        const std::vector<Row> rows = tableRows();
        const Row header = headerRow();
        // Where each row goes: the page breaks are known before anything is drawn, so every
        // footer can say how many pages there are.
        double y = firstPageHeight() + header.height;
        std::vector<int> pageOf;
        int page = 0;
        for (const Row& row : rows) {
            // The second condition holds once something stands above the row on this page. A row
            // too tall for a whole page therefore stays at the top of a fresh page instead of
            // leaving an empty one behind. On A4, a 20-point row at y 770 would end at 790, past
            // 779.5, and moves on.
            if (y + row.height > bottom_ && y > kMargin + header.height) {
                ++page;
                y = kMargin + header.height;
            }
            pageOf.push_back(page);
            y += row.height;
        }
        // Here y is the end of the last row, or of the table's header when there are no readings.
        const bool signOnNewPage = y + kSignHeight > bottom_;
        // page counts from 0. With the last row on page index 2 and the signature on a page of its
        // own, this gives 2 + 1 + 1 = 4.
        pages_ = page + 1 + (signOnNewPage ? 1 : 0);

        drawFirstPage();
        y = firstPageHeight();
        drawRow(header, y, kHeaderFill, Qt::black, true);
        y += header.height;
        int current = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Painting follows the breaks found above and must advance y by the same amounts. The
            // index grows by at most one per row, so a single new page is enough.
            if (pageOf[i] != current) {
                if (!nextPage())
                    return false;
                current = pageOf[i];
                // Continued pages have no details block; the column titles are repeated at the top
                // margin.
                y = kMargin;
                drawRow(header, y, kHeaderFill, Qt::black, true);
                y += header.height;
            }
            drawRow(rows[i], y, i % 2 ? kZebra : QColor(Qt::white), Qt::black, false);
            y += rows[i].height;
        }
        if (signOnNewPage) {
            if (!nextPage())
                return false;
            y = kMargin;
        }
        drawSignature(y + 24);
        // nextPage() draws the footer of each page it leaves, so the last page still needs its
        // own.
        drawFooter();
        return true;
    }

private:
    bool nextPage()
    {
        // Must come before newPage(), after which the painter draws on the new page, and before
        // the count goes up, so that the footer shows the number of the page it closes.
        drawFooter();
        ++pageNumber_;
        return writer_.newPage();
    }

    std::string field(const std::string& (RecordData::*get)() const) const
    {
        // Without a record every field is empty, and the report still shows its labels.
        return record_ ? (*record_.*get)() : std::string();
    }

    // The labelled fields of the first page: record details, then the limits in force.
    std::vector<std::pair<QString, QString>> details() const
    {
        return {{QStringLiteral("Project"), qt(field(&RecordData::projectName))},
                {QStringLiteral("Company"), qt(field(&RecordData::company))},
                {QStringLiteral("Address"), qt(field(&RecordData::addres))},
                {QStringLiteral("Operator"), qt(field(&RecordData::operators))},
                {QStringLiteral("Date"), qt(field(&RecordData::startTime))},
                {QStringLiteral("Instrument serial number"), qt(field(&RecordData::serial))}};
    }

    static QString settingLabel(const std::string& key)
    {
        if (key == "protectiveDevice")
            return QStringLiteral("Protective device");
        if (key == "breakingCapacity")
            return QStringLiteral("Breaking capacity (kA)");
        if (key == "continuityMax")
            return QStringLiteral("Continuity maximum (Ω)");
        if (key == "rcdRatedCurrent")
            return QStringLiteral("Earth electrode RCD (mA)");
        // A key without a label of its own is shown as it is stored, so no setting drops out of
        // the report.
        return qt(key);
    }

    // Each distinct set of settings the readings were judged under, with the readings it covers.
    std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>> limits() const
    {
        // seen and covered run in parallel, in the order in which each settings text first
        // appears. The pointers refer to elements of measures_, which does not change while
        // drawing.
        std::vector<std::string> seen;
        std::vector<std::vector<const MeasureData*>> covered;
        for (const MeasureData& measure : measures_) {
            const auto stored = verdicts_.find(measure.dataId());
            // A reading without a stored verdict belongs to no set and is not counted in a
            // heading.
            if (stored == verdicts_.end())
                continue;
            // Sets are told apart by their exact stored text.
            const auto at = std::find(seen.begin(), seen.end(), stored->second.settings);
            if (at == seen.end()) {
                seen.push_back(stored->second.settings);
                covered.push_back({&measure});
            } else {
                covered[static_cast<std::size_t>(at - seen.begin())].push_back(&measure);
            }
        }
        std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>> sets;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            QString heading;
            // A single set needs no heading, and firstPage() skips an empty one. Otherwise the
            // heading names the first and last reading covered, which need not be neighbours:
            // readings 1 and 3 under one set and 2 under another give "1 to 3 (2 readings)".
            if (seen.size() > 1)
                heading = QStringLiteral("%1 to %2 (%3 readings)")
                              .arg(qt(covered[i].front()->dataName()), qt(covered[i].back()->dataName()))
                              .arg(covered[i].size());
            std::vector<std::pair<QString, QString>> fields;
            for (const auto& [key, value] : StoredVerdict::settingsFields(seen[i]))
                fields.emplace_back(settingLabel(key), qt(value));
            sets.emplace_back(heading, std::move(fields));
        }
        return sets;
    }

    // Draws (or, with draw false, only measures) the first page above the table; its height.
    double firstPage(bool draw)
    {
        double y = kMargin;
        y += text(QStringLiteral("Test report"), reportFont(20, true), left_, y, right_ - left_, draw) + 8;
        y = fields(details(), y, draw) + 10;
        y += text(QStringLiteral("Limits in force at capture"), reportFont(11, true), left_, y, right_ - left_, draw) + 3;
        const auto sets = limits();
        if (sets.empty())
            y += text(QStringLiteral("No limits were kept with these readings."), reportFont(9), left_, y,
                      right_ - left_, draw);
        for (const auto& [heading, settings] : sets) {
            if (!heading.isEmpty())
                y += text(heading, reportFont(9, true), left_, y, right_ - left_, draw);
            y = fields(settings, y, draw);
        }
        y += 10;
        y += text(QStringLiteral("Summary"), reportFont(11, true), left_, y, right_ - left_, draw) + 3;
        const TestReport::Summary sum = report_.summary();
        y = fields({{QStringLiteral("Readings"), QString::number(sum.readings)},
                    {QStringLiteral("Passed"), QString::number(sum.passed)},
                    {QStringLiteral("Failed"), QString::number(sum.failed)},
                    {QStringLiteral("Not judged"), QString::number(sum.notJudged)}},
                   y, draw);
        // A position measured from the page's top edge, margin included, so the table header can
        // be placed at it directly.
        return y + 14;
    }

    double firstPageHeight()
    {
        // Negative means not measured yet; a measured value is at least the top margin. draw()
        // asks twice, and the layout is done once.
        if (firstPageHeight_ < 0)
            firstPageHeight_ = firstPage(false);
        return firstPageHeight_;
    }

    // The result can be dropped: the measuring run went through the same code and gave the same
    // height.
    void drawFirstPage() { firstPage(true); }

    // Draws or measures label and value pairs one below another and returns the y under the last.
    // The taller side sets the step, so a wrapped value pushes the next pair down. On A4 a value
    // has about 370 points of width.
    double fields(const std::vector<std::pair<QString, QString>>& list, double y, bool draw)
    {
        constexpr double kLabelWidth = 140;
        for (const auto& [label, value] : list) {
            const double labelHeight = text(label, reportFont(9, true), left_, y, kLabelWidth - 6, draw);
            const double valueHeight = text(value, reportFont(9), left_ + kLabelWidth, y, right_ - left_ - kLabelWidth, draw);
            y += std::max(labelHeight, valueHeight) + 2;
        }
        return y;
    }

    // Lays the text out in either mode and returns its height without any gap, which callers add
    // themselves. With draw false nothing reaches the page.
    double text(const QString& content, const QFont& font, double x, double y, double width, bool draw,
                const QColor& color = Qt::black)
    {
        const Block block(content, font, width, &writer_);
        if (draw)
            block.draw(painter_, x, y, color);
        return block.height();
    }

    // bold marks the header row. In other rows just the verdict cell is bold, and it is laid out
    // that way here because bold text is wider and may wrap differently.
    Row layOutRow(const std::array<QString, kColumns.size()>& texts, bool bold)
    {
        Row row;
        for (std::size_t i = 0; i < kColumns.size(); ++i) {
            const bool verdict = i == kVerdictColumn && !bold;
            row.cells.emplace_back(texts[i], reportFont(kTablePoints, bold || verdict),
                                   columnWidth_[i] - 2 * kCellPadX, &writer_);
            // The tallest cell sets the height of the whole row; the padding above and below is
            // added once after the loop.
            row.height = std::max(row.height, row.cells.back().height());
        }
        row.height += 2 * kCellPadY;
        return row;
    }

    Row headerRow()
    {
        std::array<QString, kColumns.size()> titles;
        for (std::size_t i = 0; i < kColumns.size(); ++i)
            titles[i] = QString::fromLatin1(kColumns[i].title);
        return layOutRow(titles, true);
    }

    std::vector<Row> tableRows()
    {
        std::vector<Row> rows;
        rows.reserve(measures_.size());
        // Rows are numbered by their place in the report, starting at 1, independently of the data
        // name.
        int number = 0;
        for (const MeasureData& measure : measures_) {
            const auto stored = verdicts_.find(measure.dataId());
            // Without a stored verdict the limit and verdict cells stay blank.
            const CaptureVerdict* verdict = stored == verdicts_.end() ? nullptr : &stored->second;
            const std::string mark = report_.verdictText(measure);
            const QString comments = qt(measure.comments()).trimmed();
            Row row = layOutRow({QString::number(++number), qt(measure.dataName()), qt(measure.function()),
                                 qt(measure.parameters()), qt(measure.result()),
                                 verdict ? qt(verdict->limitText) : QString(), qt(mark), comments},
                                false);
            // Compares with the exact texts of the stored mark: a change of wording there would
            // turn the cell black. Any other mark, or none, is black too.
            row.verdictColor = mark == "FAIL" ? kFailRed : mark == "PASS" ? kPassGreen : QColor(Qt::black);
            rows.push_back(std::move(row));
        }
        return rows;
    }

    void drawRow(const Row& row, double y, const QColor& fill, const QColor& color, bool header)
    {
        const QRectF band(left_, y, right_ - left_, row.height);
        // The fill goes first, then the grid, then the text, as later strokes cover earlier ones.
        // The painter has no brush, so drawRect() adds an outline and leaves the fill visible.
        painter_.fillRect(band, fill);
        painter_.setPen(QPen(kGrid, 0.5));
        painter_.drawRect(band);
        // Starts at 1 because the outline already draws the first column's left edge.
        for (std::size_t i = 1; i < kColumns.size(); ++i)
            painter_.drawLine(QPointF(columnX_[i], y), QPointF(columnX_[i], y + row.height));
        for (std::size_t i = 0; i < row.cells.size(); ++i)
            row.cells[i].draw(painter_, columnX_[i] + kCellPadX, y + kCellPadY,
                              i == kVerdictColumn && !header ? row.verdictColor : color);
    }

    // Is painted without a measuring run, so kSignHeight has to be adjusted by hand when lines are
    // added or gaps changed here.
    void drawSignature(double y)
    {
        y += text(QStringLiteral("Tested by"), reportFont(11, true), left_, y, right_ - left_, true) + 6;
        y = fields({{QStringLiteral("Name"), qt(field(&RecordData::operators))}}, y, true) + 18;
        painter_.setPen(QPen(Qt::black, 0.6));
        for (const char* label : {"Signature", "Date"}) {
            // y is the writing line; the label starts 11 points above it so that its 9-point text
            // stands beside the line.
            text(QString::fromLatin1(label), reportFont(9, true), left_, y - 11, 130, true);
            painter_.drawLine(QPointF(left_ + 140, y), QPointF(left_ + 360, y));
            y += 26;
        }
    }

    void drawFooter()
    {
        const double y = height_ - kMargin - 10;
        painter_.setPen(QPen(kGrid, 0.5));
        painter_.drawLine(QPointF(left_, y - 4), QPointF(right_, y - 4));
        const QFont font = reportFont(7);
        painter_.setFont(font);
        painter_.setPen(Qt::black);
        const QFontMetricsF metrics(font, &writer_);
        const double third = (right_ - left_) / 3;
        // Each text has a third of the width, about 170 points on A4. A long project name is cut
        // with an ellipsis so that it cannot run into the date.
        const QString project = metrics.elidedText(qt(field(&RecordData::projectName)), Qt::ElideRight, third - 6);
        // Keeps what stands before the first blank: "2024-05-01 10:20:30" becomes "2024-05-01".
        const QString date = qt(field(&RecordData::startTime)).section(QLatin1Char(' '), 0, 0);
        const QString page = QStringLiteral("Page %1 of %2").arg(pageNumber_).arg(pages_);
        // drawText() places text by its baseline, so the ascent is added to make y the top of the
        // line.
        const double baseline = y + metrics.ascent();
        painter_.drawText(QPointF(left_, baseline), project);
        painter_.drawText(QPointF(left_ + (right_ - left_ - metrics.horizontalAdvance(date)) / 2, baseline), date);
        painter_.drawText(QPointF(right_ - metrics.horizontalAdvance(page), baseline), page);
    }

    const TestReport& report_;
    const std::optional<RecordData>& record_;
    const std::vector<MeasureData>& measures_;
    const std::map<std::int64_t, CaptureVerdict>& verdicts_;
    QPdfWriter& writer_;
    QPainter& painter_;
    double width_ = 0, height_ = 0, left_ = 0, right_ = 0, bottom_ = 0;
    double firstPageHeight_ = -1;
    std::vector<double> columnX_;
    std::vector<double> columnWidth_;
    // Set by draw() before anything is painted, since the first footer already shows it.
    int pages_ = 1;
    int pageNumber_ = 1;
};

} // namespace

TestReport::TestReport(std::optional<RecordData> record, std::vector<MeasureData> measures,
                       std::map<std::int64_t, CaptureVerdict> verdicts, Paper paper)
    : record_(std::move(record)), measures_(std::move(measures)), verdicts_(std::move(verdicts)), paper_(paper)
{
}

TestReport TestReport::of(const RecordReport& report, ServiceDao& dao, Paper paper)
{
    // Keyed by dataId, so a later verdict for the same reading replaces an earlier one. Without a
    // record nothing is queried and all readings count as not judged.
    std::map<std::int64_t, CaptureVerdict> verdicts;
    if (report.record())
        dao.forEachVerdictOfId(report.record()->recordId(),
                               [&verdicts](const CaptureVerdict& verdict) { verdicts[verdict.dataId] = verdict; });
    return TestReport(report.record(), report.measures(), std::move(verdicts), paper);
}

TestReport::Paper TestReport::paperOf(const std::optional<std::string>& setting)
{
    // Case and surrounding blanks do not matter, so " Letter " selects Letter. An unset or
    // different value falls back to A4.
    return setting && QString::fromStdString(*setting).trimmed().compare(QStringLiteral("letter"), Qt::CaseInsensitive) == 0
               ? Paper::Letter
               : Paper::A4;
}

TestReport::Paper TestReport::paperSetting()
{
    return paperOf(UserDefaults::standardUserDefaults().stringForKey(kPaperSizeKey));
}

const CaptureVerdict* TestReport::verdictOf(const MeasureData& measure) const
{
    // The pointer refers into this report's own map and is valid as long as the report lives; null
    // means no verdict was stored.
    const auto found = verdicts_.find(measure.dataId());
    return found == verdicts_.end() ? nullptr : &found->second;
}

std::string TestReport::verdictText(const MeasureData& measure) const
{
    const CaptureVerdict* verdict = verdictOf(measure);
    return verdict ? StoredVerdict::mark(*verdict) : std::string();
}

TestReport::Summary TestReport::summary() const
{
    // Each reading lands in exactly one of three groups, so passed, failed and not judged add up
    // to readings. A verdict that neither passed nor failed counts as not judged, like a missing
    // one.
    Summary sum;
    for (const MeasureData& measure : measures_) {
        const CaptureVerdict* verdict = verdictOf(measure);
        ++sum.readings;
        if (verdict && verdict->passed())
            ++sum.passed;
        else if (verdict && verdict->failed())
            ++sum.failed;
        else
            ++sum.notJudged;
    }
    return sum;
}

QByteArray TestReport::document() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the painter and then the writer before the buffer is read
        // below.
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one painter unit per point
        // The page layout must be set before painter.begin(), which starts the first page. Margins
        // are zero so that the origin is the corner of the sheet; Drawing keeps its own margin.
        writer.setPageSize(QPageSize(paper_ == Paper::Letter ? QPageSize::Letter : QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        const QString project = record_ ? qt(record_->projectName()) : QString();
        writer.setTitle(project);
        writer.setCreator(QStringLiteral("Norvalis ") + qt(Version::number()));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        painter.setRenderHint(QPainter::Antialiasing);
        Drawing drawing(*this, record_, measures_, verdicts_, writer, painter);
        // end() is called explicitly because its result tells whether the PDF was finished, which
        // the destructor would not report. Any failure gives an empty array.
        if (!drawing.draw() || !painter.end())
            return {};
    }
    // Qt writes no author: the document's information is given again in an update of the file.
    return PdfInfo::withInfo(buffer.data(), {record_ ? qt(record_->projectName()) : QString(),
                                             record_ ? qt(record_->operators()) : QString(),
                                             QStringLiteral("Norvalis ") + qt(Version::number())});
}

bool TestReport::write(const std::filesystem::path& path, std::string* error) const
{
    const QByteArray bytes = document();
    // Stops before the target path is touched, so a failed drawing leaves a file already there as
    // it was.
    if (bytes.isEmpty()) {
        if (error)
            *error = "the test report could not be drawn";
        return false;
    }
    return WholeFile::write(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), error);
}

} // namespace norvalis
