// The verdict badge of the live reading and the marks of failed RCD Auto rows, from frames
// that arrive through the link.
#include "link/BluetoothConnect.h"
#include "frame/FrameBuilder.h"
#include "live/VerdictBadge.h"
#include "platform/ui/Label.h"
#include "tests/live/screen/LiveScreenTest.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolTip>

namespace norvalis::test {
namespace {

FrameParts voltage(std::uint8_t mode, std::uint16_t tenths)
{
    FrameParts parts;
    parts.function = '4';
    parts.settings[0] = mode;
    parts.values[0] = {tenths, FrameBuilder::status(false, 1, 1)};
    parts.values[1] = {500, FrameBuilder::status(false, 0, 1)};
    return parts;
}

// An RCD Auto reading at 30 mA, AC G, flagged as the tester flags the running sequence.
FrameParts autoStep(unsigned step, std::uint16_t ms, bool bound = false)
{
    FrameParts parts;
    parts.function = '6';
    parts.settings[4] = 1;
    parts.testState = 0x02;
    parts.values[0] = {ms, static_cast<std::uint8_t>((bound ? 0x80 : 0) | step)};
    return parts;
}

FrameParts autoWaiting(unsigned step)
{
    FrameParts parts = autoStep(step, 0);
    parts.values[0].status |= 2 << 5; // no reading yet
    return parts;
}

using LiveScreenVerdict = LiveScreenTest;

TEST_F(LiveScreenVerdict, badgeShowsPassOrFailWithTheRuleAndNothingWithoutALimit)
{
    MainViewController& s = load();
    VerdictBadge& badge = *s.verdictBadge();
    EXPECT_TRUE(badge.isHidden()) << "no reading yet";

    s.blueConnect()->analyticalData(FrameBuilder::buildText(voltage(0, 2161)));
    EXPECT_FALSE(badge.isHidden());
    EXPECT_EQ(badge.utf8Text(), "FAIL");
    EXPECT_EQ(badge.toolTip().toStdString(), "U L-PE 230 V +10 % / −6 %: 216.1 V (limit 216.2–253.0 V)");
    EXPECT_EQ(badge.accessibleDescription(), badge.toolTip());

    s.blueConnect()->analyticalData(FrameBuilder::buildText(voltage(2, 2300)));
    EXPECT_EQ(badge.utf8Text(), "PASS");
    EXPECT_FALSE(badge.isHidden());

    s.blueConnect()->analyticalData(FrameBuilder::buildText(voltage(1, 2300)));
    EXPECT_TRUE(badge.isHidden()) << "N-PE has no limit";
    EXPECT_TRUE(badge.toolTip().isEmpty());

    s.blueConnect()->analyticalData(FrameBuilder::buildText(voltage(0, 2300)));
    EXPECT_FALSE(badge.isHidden());
    s.viewStatus(0);
    EXPECT_TRUE(badge.isHidden()) << "the tester went away";
}

// An open tooltip follows the reading: it named the reading it opened with.
TEST_F(LiveScreenVerdict, anOpenTooltipFollowsTheReadingShown)
{
    MainViewController& s = load();
    VerdictBadge& badge = *s.verdictBadge();
    s.blueConnect()->analyticalData(FrameBuilder::buildText(voltage(0, 2251)));
    ASSERT_FALSE(badge.isHidden());
    ui::test::move(badge, badge.rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return badge.underMouse(); }, 2000));
    QToolTip::showText(badge.mapToGlobal(badge.rect().center()), badge.toolTip(), &badge);
    ASSERT_TRUE(QToolTip::text().contains("225.1"));
    s.blueConnect()->analyticalData(FrameBuilder::buildText(voltage(0, 2252)));
    EXPECT_TRUE(QToolTip::text().contains("225.2")) << QToolTip::text().toStdString();
    EXPECT_EQ(badge.accessibleDescription(), QToolTip::text());
    s.blueConnect()->analyticalData(FrameBuilder::buildText(voltage(1, 2252)));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) << "no limit: nothing to tell";
}

TEST_F(LiveScreenVerdict, badgeCoversNothingOfTheLayout)
{
    MainViewController& s = load();
    const QRect badge = s.verdictBadge()->geometry();
    for (QWidget* child : s.findChildren<QWidget*>()) {
        if (child == s.verdictBadge() || child->parentWidget() != &s || !child->isVisible())
            continue;
        const bool background = child->geometry().contains(badge);
        EXPECT_TRUE(background || !child->geometry().intersects(badge))
            << child->metaObject()->className() << " " << child->objectName().toStdString() << " at "
            << child->geometry().x() << "," << child->geometry().y();
    }
    for (int row = 1; row <= 6; ++row)
        EXPECT_FALSE(s.label(rcdValueLabel(row))->geometry().intersects(badge)) << "RCD row " << row;
}

TEST_F(LiveScreenVerdict, rcdAutoRowsThatFailedAreMarked)
{
    MainViewController& s = load();
    // Steps ×½ 0°, ×½ 180°, ×1 0°, ×1 180°, ×5 0°, ×5 180°; the ×5 0° step takes 41 ms.
    const unsigned codes[6] = {0, 1, 2, 3, 6, 7};
    const std::uint16_t times[6] = {300, 300, 28, 31, 41, 14};
    std::string stream = FrameBuilder::buildText(autoWaiting(0)); // the sequence starts: table cleared
    for (int i = 0; i < 6; ++i) {
        stream += FrameBuilder::buildText(autoWaiting(codes[i]));
        stream += FrameBuilder::buildText(autoStep(codes[i], times[i], i < 2));
    }
    s.blueConnect()->analyticalData(stream);

    EXPECT_EQ(s.label(rcdValueLabel(5))->utf8Text(), "41");
    EXPECT_EQ(s.verdictBadge()->utf8Text(), "FAIL");
    EXPECT_FALSE(s.verdictBadge()->isHidden());
    for (int row = 1; row <= 6; ++row) {
        ui::Label& tripTime = *s.label(rcdValueLabel(row));
        EXPECT_EQ(tripTime.textColor() != QColor(Qt::white), row == 5) << "row " << row;
        EXPECT_EQ(tripTime.toolTip().isEmpty(), row != 5) << "row " << row;
    }
    EXPECT_EQ(s.label(rcdValueLabel(5))->toolTip().toStdString(), "RCD ×5 ≤ 40 ms: 41 ms (limit ≤ 40 ms); 0°");
    EXPECT_EQ(s.verdictBadge()->toolTip().toStdString(),
              "RCD Auto: all six steps pass: 5 steps (limit 6 steps) | failed RCD ×5 ≤ 40 ms: 41 ms (limit ≤ 40 ms); 0°");
}

} // namespace
} // namespace norvalis::test
