/*
 * Adds document information to a finished PDF by appending to it, so the existing bytes keep the
 * offsets that the old cross-reference table records. withInfo takes the object count, the
 * catalogue reference and the old table's offset from the last trailer. It then appends the new
 * object, a table with one entry and a trailer that links back through /Prev.
 */
#include "history/model/PdfInfo.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QtGlobal>

namespace norvalis {

QByteArray PdfInfo::textString(const QString& text)
{
    // Each UTF-16 unit becomes four hexadecimal digits, so "A" gives <FEFF0041>. Brackets and
    // backslashes in the text need no escaping in this form.
    QByteArray out = "<FEFF";
    for (const QChar unit : text)
        out += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

QByteArray PdfInfo::withInfo(const QByteArray& pdf, const Fields& fields)
{
    // The last trailer names the catalogue and the number of objects; startxref where the
    // cross-reference table begins.
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    // A missing startxref is -1 and so also falls below trailer.
    if (trailer < 0 || startxref < trailer)
        return pdf;
    const QString tail = QString::fromLatin1(pdf.mid(trailer));
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(tail);
    const QRegularExpressionMatch root = QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(tail);
    const QRegularExpressionMatch previous =
        QRegularExpression(QStringLiteral("startxref\\s+(\\d+)")).match(tail);
    if (!size.hasMatch() || !root.hasMatch() || !previous.hasMatch())
        return pdf;

    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    // Objects are numbered from 0 to Size - 1, so the old /Size is the first free number: with
    // /Size 12 the new object is 12 and the new /Size 13.
    const QByteArray object = size.captured(1).toLatin1();
    // Taken after the optional line feed and before the object is appended, since the entry must
    // hold the object's exact byte offset.
    const qsizetype objectAt = out.size();
    out += object + " 0 obj\n<<\n/Title " + textString(fields.title) + "\n/Author " + textString(fields.author) +
           "\n/Creator " + textString(fields.creator) + "\n/Producer " +
           textString(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())) + "\n/CreationDate (D:" +
           QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)\n>>\nendobj\n";
    const qsizetype xrefAt = out.size();
    // Each entry is exactly 20 bytes.
    out += "xref\n" + object + " 1\n" + QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n\r\n";
    out += "trailer\n<<\n/Size " + QByteArray::number(object.toLongLong() + 1) + "\n/Root " +
           root.captured(1).toLatin1() + "\n/Info " + object + " 0 R\n/Prev " + previous.captured(1).toLatin1() +
           "\n>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

} // namespace norvalis
