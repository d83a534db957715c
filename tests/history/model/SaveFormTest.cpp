// What the save form stores, the record list shows and the detail screen lays out: the
// widget-free rules behind the three screens.
#include "history/model/MeasureDetail.h"
#include "history/model/RecordListRow.h"
#include "history/model/SaveForm.h"

#include <gtest/gtest.h>

#include <string>

namespace norvalis::test {
namespace {

// Only a truly empty field gets a default: one space for the project, three dashes for the other
// four. Blanks count as typed and are not trimmed, so " Plant room " keeps both its outer spaces.
TEST(SaveFormTest, EmptyFieldsGetTheirDefaultsOthersStayAsTyped)
{
    struct Case {
        const char* name;
        SaveForm::Fields typed;
        SaveForm::Fields stored;
    };
    const Case cases[] = {
        {"all empty", {"", "", "", "", ""}, {" ", "---", "---", "---", "---"}},
        {"spaces only are kept", {"   ", " ", "  ", " ", " "}, {"   ", " ", "  ", " ", " "}},
        {"all typed", {"Plant", "Tarsel", "Corvella", "Olvan", "12"}, {"Plant", "Tarsel", "Corvella", "Olvan", "12"}},
        {"only a project", {" Plant room ", "", "", "", ""}, {" Plant room ", "---", "---", "---", "---"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordData red = SaveForm::record(c.typed, "2014-05-12 10:20:30", 3);
        EXPECT_EQ(red.projectName(), c.stored.projectName);
        EXPECT_EQ(red.company(), c.stored.company);
        EXPECT_EQ(red.addres(), c.stored.address);
        EXPECT_EQ(red.operators(), c.stored.operators);
        EXPECT_EQ(red.serial(), c.stored.serialNumber);
        EXPECT_EQ(red.samples(), 3);
        EXPECT_EQ(red.startTime(), "2014-05-12 10:20:30");
    }
}

// The first 11 characters, the date and the blank behind it, become the end time, and the rest
// becomes the dates field. A start time of 11 characters or fewer goes whole into the end time and
// leaves dates empty; taking a plain substr(11) of "2014-05" would throw instead.
TEST(SaveFormTest, StartTimeSplitsAfterTheEleventhCharacterWithoutReadingPastItsEnd)
{
    struct Case {
        std::string startTime;
        std::string endTime;
        std::string dates;
    };
    const Case cases[] = {
        {"2014-05-12 10:11:12", "2014-05-12 ", "10:11:12"},
        {"2014-05-12 ", "2014-05-12 ", ""},
        {"2014-05-12 1", "2014-05-12 ", "1"},
        {"2014-05", "2014-05", ""},
        {"", "", ""},
        {"2014-05-12 10:11:12.5 extra", "2014-05-12 ", "10:11:12.5 extra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("start time '" + c.startTime + "'");
        // The form fields are left empty here, as only the start time matters for the split.
        const RecordData red = SaveForm::record({}, c.startTime, 1);
        EXPECT_EQ(red.endTime(), c.endTime);
        EXPECT_EQ(red.dates(), c.dates);
    }
}

TEST(RecordListRowTest, RowTextsByTag)
{
    RecordData record;
    record.setRecordId(42);
    record.setProjectName("Plant");
    record.setEndTime("2014-05-12 ");
    record.setDates("10:20:30");
    // Zero is included because the row must show it as a number and not leave the count blank.
    for (const int samples : {0, 12}) {
        record.setSamples(samples);
        const RecordListRow row = RecordListRow::from(record);
        EXPECT_EQ(row.byTag(1), "Plant");
        EXPECT_EQ(row.byTag(2), "samples:  " + std::to_string(samples));
        EXPECT_EQ(row.byTag(3), "2014-05-12 ");
        EXPECT_EQ(row.byTag(4), "10:20:30");
        // Tag 5 stands for a tag without a text: it gives an empty string rather than an error.
        EXPECT_EQ(row.byTag(5), "");
        EXPECT_EQ(row.recordId(), 42);
    }
}

// The expected heights fit (screen height - 46) / 6, rounded: 568 gives 522 / 6 = 87 exactly, and
// 480 gives 72.33, so 72. Height 661 gives 102.5 and tells the rounding rules apart, since
// rounding halves up would make it 103; 667 gives 103.5 and rules out rounding halves down.
TEST(MeasureDetailTest, SixRowsFillTheScreenRoundedHalfToEven)
{
    struct Case {
        double screenHeight;
        int cellHeight;
    };
    // 103.5 rounds to 104 (even), 101.5 to 102 (even), 102.5 to 102 (even).
    const Case cases[] = {{568, 87}, {480, 72}, {667, 104}, {655, 102}, {661, 102}, {736, 115}};
    for (const Case& c : cases)
        EXPECT_EQ(MeasureDetail::cellHeight(c.screenHeight), c.cellHeight) << "screen height " << c.screenHeight;
}

TEST(MeasureDetailTest, CommentsRowShowsTheStoredComment)
{
    MeasureData measure;
    measure.setDataName("S_3");
    measure.setFunction("LOOP");
    measure.setParameters("L-N");
    measure.setResult("0.35Ω");
    measure.setDateTime("2014-05-12 10:20:30");
    measure.setComments("stored comment");
    // In the order of the row indexes 0 to 5; the comment is the last row, which is why index 5 is
    // asked for again below.
    const char* expected[] = {"S_3", "LOOP", "L-N", "0.35Ω", "2014-05-12 10:20:30", "stored comment"};
    for (int index = 0; index < 6; ++index)
        EXPECT_EQ(MeasureDetail::value(measure, index), expected[index]) << MeasureDetail::kTitles[size_t(index)];
    // A capture nobody commented shows the blank it was stored with; an empty text shows it too.
    for (const char* blank : {" ", ""}) {
        // Both the stored blank and an empty text must come out as one space, so the row never
        // gets an empty value.
        measure.setComments(blank);
        EXPECT_EQ(MeasureDetail::value(measure, 5), " ");
    }
}

} // namespace
} // namespace norvalis::test
