#pragma once

#include "platform/ui/Label.h"
#include "verdict/Verdict.h"

namespace norvalis {

// The small PASS / FAIL mark of the live reading; hidden when the reading has no limit. The
// rule it was judged by is its tooltip and its accessible description.
class VerdictBadge : public ui::Label {
    Q_OBJECT
public:
    // Above the RCD table's first row and left of the right lightning: nothing is drawn there.
    static constexpr double kX = 236, kY = 50, kWidth = 40, kHeight = 16;

    explicit VerdictBadge(QWidget* parent = nullptr);

    void showVerdict(const Verdict& verdict);
};

} // namespace norvalis
