#pragma once

#include <QColor>
#include <QWidget>

#include <string>

namespace norvalis::ui {

// The tint of a judged Result cell: green behind a pass, red behind a fail, light enough that
// the cell's text stays as legible as it was. The mark ("PASS" / "FAIL") and the rule it was
// judged by are the cell's tooltip and accessible description.
class VerdictTint {
public:
    static QColor pass();
    static QColor fail();
    // mark "PASS", "FAIL", or "" for a cell without a verdict (no tint, no description).
    static void apply(QWidget& cell, const std::string& mark, const std::string& rule);
};

} // namespace norvalis::ui
