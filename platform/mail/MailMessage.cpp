#include "platform/mail/MailMessage.h"

#include <QByteArray>
#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <cctype>
#include <optional>

namespace norvalis {

namespace {

constexpr const char* kCrlf = "\r\n";
// Header lines are folded to stay within 78 characters where they can; none may pass 998.
constexpr std::size_t kFoldAt = 78;
constexpr std::size_t kLongestLine = 998;

std::string oneLine(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

bool plainAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
}

std::string base64(const std::string& bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

// Base64 in lines of 76 characters, as MIME bodies want.
std::string base64Lines(const std::string& bytes)
{
    const std::string encoded = base64(bytes);
    std::string out;
    for (std::size_t at = 0; at < encoded.size(); at += 76)
        out += encoded.substr(at, 76) + kCrlf;
    return out;
}

// Text outside ASCII as RFC 2047 encoded words, each holding whole UTF-8 characters and each on
// a line of its own.
std::string encodedWords(const std::string& text)
{
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.size(), start + 45);
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end; // never cut inside a character
        if (!out.empty())
            out += std::string(kCrlf) + " ";
        out += "=?UTF-8?B?" + base64(text.substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

// ASCII folded before the spaces of the text (a reader unfolds by taking out the line breaks
// alone) so that lines stay within kFoldAt where words allow; nothing when a word would not fit
// in the longest line allowed.
std::optional<std::string> foldedAscii(std::size_t column, const std::string& text)
{
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t word = text.find_first_not_of(' ', at);
        const std::size_t end = word == std::string::npos ? text.size() : std::min(text.find(' ', word), text.size());
        const std::size_t length = end - at;
        // Never before the first word, nor before spaces alone (a line of nothing but spaces).
        if (at > 0 && word != std::string::npos && column + length > kFoldAt) {
            out += kCrlf;
            column = 0;
        }
        if (column + length > kLongestLine)
            return std::nullopt;
        out += text.substr(at, length);
        column += length;
        at = end;
    }
    return out;
}

// One header field "Name: value" without its line end. The value loses any line break; outside
// ASCII, or with a word too long for any line, it becomes encoded words.
std::string headerLine(const std::string& name, const std::string& raw)
{
    const std::string text = oneLine(raw);
    const std::string head = name + ": ";
    if (plainAscii(text))
        if (const std::optional<std::string> folded = foldedAscii(head.size(), text))
            return head + *folded;
    return head + encodedWords(text);
}

// A file name for a quoted MIME parameter: ASCII without quotes, backslashes or controls.
std::string parameterText(const std::string& name)
{
    std::string out;
    for (const unsigned char c : name)
        out += (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') ? '_' : static_cast<char>(c);
    return out;
}

std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : ", ") + oneLine(item);
    return out;
}

std::string domainOf(const std::string& address)
{
    const std::string bare = MailMessage::envelopeAddress(address);
    const std::size_t at = bare.rfind('@');
    return at == std::string::npos ? "norvalis.invalid" : bare.substr(at + 1);
}

} // namespace

std::string MailMessage::envelopeAddress(const std::string& address)
{
    if (std::any_of(address.begin(), address.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return {}; // a line break could start a new protocol command
    std::string bare = address;
    const std::size_t open = address.rfind('<');
    if (open != std::string::npos) {
        const std::size_t close = address.find('>', open);
        if (close == std::string::npos || close + 1 != address.find_last_not_of(" \t") + 1)
            return {};
        bare = address.substr(open + 1, close - open - 1);
    } else {
        const std::size_t first = address.find_first_not_of(" \t");
        const std::size_t last = address.find_last_not_of(" \t");
        bare = first == std::string::npos ? std::string() : address.substr(first, last - first + 1);
    }
    const std::size_t at = bare.find('@');
    const bool usable = at != std::string::npos && at > 0 && at + 1 < bare.size()
                        && std::none_of(bare.begin(), bare.end(), [](unsigned char c) {
                               return c <= 0x20 || c == 0x7f || c == '<' || c == '>';
                           });
    return usable ? bare : std::string();
}

std::string MailMessage::toRfc5322(const std::string& date, const std::string& messageId) const
{
    // Base64 never holds '=' followed by '_', so this boundary cannot occur inside a part.
    std::string boundary = "=_norvalis_";
    for (const unsigned char c : messageId)
        if (std::isalnum(c) && boundary.size() < 40)
            boundary += static_cast<char>(c);
    std::string out;
    out += headerLine("From", from) + kCrlf;
    out += headerLine("To", joined(to)) + kCrlf;
    out += headerLine("Subject", subject) + kCrlf;
    out += headerLine("Date", date) + kCrlf;
    out += "Message-ID: <" + oneLine(messageId) + ">" + kCrlf;
    out += std::string("MIME-Version: 1.0") + kCrlf;
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + kCrlf;
    out += kCrlf;
    out += "--" + boundary + kCrlf;
    out += std::string("Content-Type: ") + (bodyIsHtml ? "text/html" : "text/plain") + "; charset=UTF-8" + kCrlf;
    out += std::string("Content-Transfer-Encoding: base64") + kCrlf + kCrlf;
    out += base64Lines(body);
    for (const MailAttachment& attachment : attachments) {
        const std::string name = parameterText(attachment.fileName);
        out += "--" + boundary + kCrlf;
        out += "Content-Type: " + parameterText(attachment.mimeType) + "; name=\"" + name + "\"" + kCrlf;
        out += "Content-Disposition: attachment; filename=\"" + name + "\"" + kCrlf;
        out += std::string("Content-Transfer-Encoding: base64") + kCrlf + kCrlf;
        out += base64Lines(attachment.bytes);
    }
    out += "--" + boundary + "--" + kCrlf;
    return out;
}

std::string MailMessage::toRfc5322() const
{
    const std::string date = QDateTime::currentDateTime().toString(Qt::RFC2822Date).toStdString();
    const std::string unique = QUuid::createUuid().toString(QUuid::Id128).toStdString();
    return toRfc5322(date, unique + "@" + domainOf(from));
}

} // namespace norvalis
