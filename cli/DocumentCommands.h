#pragma once

#include <string_view>

namespace norvalis::cli {

// The commands that draw, export or mail a record, reach the team database or list testers on
// D-Bus. They need Qt Gui, the PDF writer, the mail transport, libpq or Qt DBus, so they live in
// a program of their own,
// norvalis-cli-documents; norvalis-cli lists them and hands them over (DocumentsProgram), and
// its other commands start without loading any of that.
struct DocumentCommand {
    std::string_view name;
    std::string_view summary;
};

inline constexpr DocumentCommand kDocumentCommands[] = {
    {"export", "write a record's export file (--csv, --pdf, --report, --json, --rfc4180)"},
    {"mail", "send a record's export mail through the configured account"},
    {"report", "print a record's report text"},
    {"team", "the team database: init, push, status, records, report, export"},
    {"testers", "list the Bluetooth and serial testers to connect (JSON Lines)"},
    {"texts", "show what the live screen shows for each reading"},
};

} // namespace norvalis::cli
