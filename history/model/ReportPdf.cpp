#include "history/model/ReportPdf.h"

#include "platform/WholeFile.h"
#include "history/model/RecordReport.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>


namespace norvalis {

namespace {

constexpr double kBorderInset = 20;
constexpr double kRuleRight = 592;
constexpr double kTextX = 30;
constexpr int kTitlePoints = 9;
constexpr int kTextPoints = 7;
// Rows of a continued page start below its top border as the title does on the first page.
constexpr double kContinuedTop = 26;
// Below the last row's top the page keeps the room the single page's height gives it.
constexpr double kBelowLastRow = 34;

// The characters of 3 UTF-8 bytes: U+0800..U+FFFF outside the surrogates.
int displayWidth(QChar unit)
{
    return unit.unicode() >= 0x0800 && !unit.isSurrogate() ? 2 : 1;
}

// A split index moved back so that it never falls between the two units of a pair.
qsizetype keepPairs(const QString& text, qsizetype split)
{
    if (split > 0 && split < text.size() && text[split].isLowSurrogate() && text[split - 1].isHighSurrogate())
        return split - 1;
    return split;
}

QFont reportFont(int points)
{
    // One family on every machine (fonts-liberation2), embedded into the file; characters it
    // lacks come from a fallback font, embedded as well.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(points);
    return font;
}

class PageDrawer {
public:
    explicit PageDrawer(QPainter& painter) : painter_(painter) {}

    void text(double y, const QString& text, int points)
    {
        QString line = text;
        while (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // The line's top is at y by the report font's own ascent: a fallback font that supplies
        // some characters (CJK) and rises higher must not push the whole line down.
        const QFont font = reportFont(points);
        painter_.setFont(font);
        painter_.drawText(QPointF(kTextX, y + QFontMetricsF(font, painter_.device()).ascent()), line);
    }
    void rule(double y) { painter_.drawLine(QPointF(kBorderInset, y), QPointF(kRuleRight, y)); }

private:
    QPainter& painter_;
};

} // namespace

int ReportPdf::getPDFHeight() const
{
    int height = 120;
    for (const QString& row : rows)
        height += row.size() > kLineWidth ? 30 : 20;
    return height;
}

int ReportPdf::pageHeight() const
{
    return static_cast<int>(rows.size()) < kRowsForOwnHeight ? kFullPageHeight : getPDFHeight();
}

namespace {

double rowHeight(const QString& row)
{
    return ReportPdf::rowSplit(row) >= 0 ? 30 : 20;
}

} // namespace

std::vector<ReportPdf::Page> ReportPdf::pages() const
{
    if (pageHeight() <= kMaxPageHeight)
        return {{0, rows.size(), pageHeight()}};
    std::vector<Page> pages;
    std::size_t first = 0;
    double y = recordContentSplit(recordContent) >= 0 ? 96 : 86;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double height = rowHeight(rows[i]);
        if (y + height + kBelowLastRow > kMaxPageHeight && i > first) {
            pages.push_back({first, i, kMaxPageHeight});
            first = i;
            y = kContinuedTop;
        }
        y += height;
    }
    pages.push_back({first, rows.size(), static_cast<int>(y + kBelowLastRow)});
    return pages;
}

qsizetype ReportPdf::recordContentSplit(const QString& text)
{
    int width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        width += displayWidth(text[i]);
        if (width == kLineWidth)
            return keepPairs(text, i);
        if (width > kLineWidth)
            return -1;
    }
    return -1;
}

qsizetype ReportPdf::rowSplit(const QString& text)
{
    return text.size() > kLineWidth ? keepPairs(text, kLineWidth) : -1;
}

ReportPdf ReportPdf::of(const RecordReport& report)
{
    ReportPdf pdf;
    pdf.recordTitle = QString::fromStdString(report.RecordTitle());
    pdf.recordContent = QString::fromStdString(report.RecordContent());
    pdf.measureTitle = QString::fromStdString(report.MeasureTitle());
    for (const MeasureData& measure : report.measures())
        pdf.rows.push_back(rowText(RecordReport::measureLine(measure)));
    return pdf;
}

QString ReportPdf::rowText(const std::string& measureLine)
{
    QString row = QString::fromStdString(measureLine);
    if (row.endsWith(QLatin1Char('\n')))
        row.chop(1);
    return row;
}

namespace {

QPageSize pageSize(int height)
{
    return QPageSize(QSizeF(ReportPdf::kPageWidth, height), QPageSize::Point, QString(), QPageSize::ExactMatch);
}

void drawBorder(QPainter& painter, int height)
{
    painter.drawRect(QRectF(kBorderInset, kBorderInset, ReportPdf::kPageWidth - 2 * kBorderInset, height - 2 * kBorderInset));
}

// The three header lines under their rules; returns the top of the first row.
double drawHeader(PageDrawer& page, const ReportPdf& pdf)
{
    page.text(26, pdf.recordTitle, kTitlePoints);
    page.rule(41);
    double lineY = 61;
    if (const qsizetype split = ReportPdf::recordContentSplit(pdf.recordContent); split >= 0) {
        page.text(46, pdf.recordContent.left(split), kTextPoints);
        page.text(56, pdf.recordContent.mid(split), kTextPoints);
        lineY = 71;
    } else {
        page.text(46, pdf.recordContent, kTextPoints);
    }
    page.rule(lineY);
    page.text(lineY + 5, pdf.measureTitle, kTitlePoints);
    page.rule(lineY + 20);
    return lineY + 25;
}

void drawRows(PageDrawer& page, const ReportPdf& pdf, const ReportPdf::Page& shown, double y)
{
    for (std::size_t i = shown.firstRow; i < shown.endRow; ++i) {
        const QString& row = pdf.rows[i];
        if (const qsizetype split = ReportPdf::rowSplit(row); split >= 0) {
            page.text(y, row.left(split), kTextPoints);
            page.text(y + 10, row.mid(split), kTextPoints);
            y += 10;
        } else {
            page.text(y, row, kTextPoints);
        }
        page.rule(y + 15);
        y += 20;
    }
}

} // namespace

QByteArray ReportPdf::document() const
{
    const std::vector<Page> shown = pages();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72); // one painter unit per point
    writer.setPageSize(pageSize(shown.front().height));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QString());
    writer.setTitle(QString());
    QPainter painter;
    if (!painter.begin(&writer))
        return {};
    // Without antialiasing Qt writes a pen of width 1 as a hairline of 0.1 point.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    PageDrawer page(painter);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(pageSize(shown[i].height));
            if (!writer.newPage())
                return {};
        }
        drawBorder(painter, shown[i].height);
        drawRows(page, *this, shown[i], i == 0 ? drawHeader(page, *this) : kContinuedTop);
    }
    if (!painter.end())
        return {};
    return buffer.data();
}

bool ReportPdf::write(const std::filesystem::path& path, std::string* error) const
{
    const QByteArray bytes = document();
    if (bytes.isEmpty()) {
        if (error)
            *error = "the PDF could not be drawn";
        return false;
    }
    return WholeFile::write(path, bytes.toStdString(), error);
}

} // namespace norvalis
