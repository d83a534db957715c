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
    return of(report.RecordTitle(), report.RecordContent(), report.MeasureTitle(), report.measures());
}

ReportPdf ReportPdf::of(const std::string& recordTitle, const std::string& recordContent,
                        const std::string& measureTitle, const std::vector<MeasureData>& measures)
{
    ReportPdf pdf;
    pdf.recordTitle = QString::fromStdString(recordTitle);
    pdf.recordContent = QString::fromStdString(recordContent);
    pdf.measureTitle = QString::fromStdString(measureTitle);
    for (const MeasureData& measure : measures)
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

QByteArray ReportPdf::document() const
{
    const int height = pageHeight();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72); // one painter unit per point
    writer.setPageSize(QPageSize(QSizeF(kPageWidth, height), QPageSize::Point, QString(), QPageSize::ExactMatch));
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
    painter.drawRect(QRectF(kBorderInset, kBorderInset, kPageWidth - 2 * kBorderInset, height - 2 * kBorderInset));
    PageDrawer page(painter);
    page.text(26, recordTitle, kTitlePoints);
    page.rule(41);
    double lineY = 61;
    if (const qsizetype split = recordContentSplit(recordContent); split >= 0) {
        page.text(46, recordContent.left(split), kTextPoints);
        page.text(56, recordContent.mid(split), kTextPoints);
        lineY = 71;
    } else {
        page.text(46, recordContent, kTextPoints);
    }
    page.rule(lineY);
    page.text(lineY + 5, measureTitle, kTitlePoints);
    page.rule(lineY + 20);
    double y = lineY + 25;
    for (const QString& row : rows) {
        if (const qsizetype split = rowSplit(row); split >= 0) {
            page.text(y, row.left(split), kTextPoints);
            page.text(y + 10, row.mid(split), kTextPoints);
            y += 10;
        } else {
            page.text(y, row, kTextPoints);
        }
        page.rule(y + 15);
        y += 20;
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
