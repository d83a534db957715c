#pragma once

#include <QByteArray>
#include <QString>

namespace norvalis {

// The document information of a PDF (title, author, creator), given by an incremental update
// appended to the file: a new information dictionary, a cross-reference section for it and a
// trailer that points to both and to the file's own cross-reference table. Every reader takes
// the newest trailer. Qt's PDF writer has no author of its own.
class PdfInfo {
public:
    struct Fields {
        QString title;
        QString author;
        QString creator;
    };
    // The PDF with the update appended; `pdf` unchanged when it has no classic trailer to update.
    static QByteArray withInfo(const QByteArray& pdf, const Fields& fields);
    // A PDF text string: UTF-16BE with its byte-order mark, in hexadecimal.
    static QByteArray textString(const QString& text);
};

} // namespace norvalis
