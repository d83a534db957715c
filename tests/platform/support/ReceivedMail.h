/*
 * Runs a Python script through the shell, collects its whole output and turns each line into one
 * JSON object, in output order.
 */
#pragma once

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace norvalis::test {

// The mails of a Maildir or an .eml file as read_mail.py (Python's email package) sees them.
inline std::vector<QJsonObject> receivedMail(const std::filesystem::path& where)
{
    // The single quotes keep spaces in a path from splitting the argument; the path itself must
    // contain no single quote.
    const std::string command = "/usr/bin/python3 '" + std::string(NORVALIS_SOURCE_DIR)
                                + "/tests/platform/support/read_mail.py' '" + where.string() + "'";
    std::vector<QJsonObject> mails;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return mails;
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    ::pclose(pipe);
    std::size_t start = 0;
    // Only text ended by a newline counts as a line. A line that is not a JSON object still adds
    // an entry, an empty one, so the size equals the number of lines.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        mails.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(text.substr(start, end - start))).object());
    return mails;
}

} // namespace norvalis::test
