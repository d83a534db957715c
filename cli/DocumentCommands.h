#pragma once

#include <string_view>

namespace norvalis::cli {

// The commands that draw, export or mail a record. They need Qt Gui, the PDF writer and the
// mail transport (curl and its TLS chain), so they live in a program of their own,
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
    {"texts", "show what the live screen shows for each reading"},
};

} // namespace norvalis::cli
