/*
 * Compares JSON lines with records by bringing both into one text form, a line of path, kind and
 * payload per member. A Python script turns the JSON into such lines, and Expected builds them
 * from a record as RecordMembers visits it. The two lists are compared by position, so a missing,
 * extra or misplaced member fails. Whole numbers may arrive as integers where a double is
 * expected; normalized evens that out first.
 */
#include "tests/cli/JsonCanon.h"

#include "frame/RecordMembers.h"
#include "tests/cli/CommandRun.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <sstream>

namespace norvalis::test {

namespace {
// Texts travel as hex so that a tab or line break in them cannot break the line form: Ω becomes
// cea9.
std::string hex(std::string_view bytes)
{
    std::string out;
    char digits[3];
    for (const unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", c);
        out += digits;
    }
    return out;
}

// Compares doubles by their bits, which tells -0.0 (8000000000000000) from 0.0. The buffer holds
// 16 digits and the terminator.
std::string bitsOf(double value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
    return text;
}

// What the reader must have seen for each member, in declaration order.
class Expected {
public:
    void flag(const std::string& path, bool value) { add(path, "bool", std::to_string(int(value))); }
    void code(const std::string& path, std::uint8_t value) { add(path, "int", std::to_string(value)); }
    void number(const std::string& path, double value) { add(path, "double", bitsOf(value)); }
    void text(const std::string& path, const Text& value)
    {
        add(path, value ? "str" : "null", value ? hex(*value) : "");
    }
    // The prefix is set only during the inner visit, so members of the record itself get bare
    // names.
    void value(const std::string& name, const ValueField& field)
    {
        prefix_ = name + ".";
        RecordMembers::visit(field, *this);
        prefix_.clear();
    }
    std::vector<std::string> lines;

private:
    void add(const std::string& path, const std::string& kind, const std::string& payload)
    {
        lines.push_back(prefix_ + path + "\t" + kind + "\t" + payload);
    }

    std::string prefix_;  // "ValData1." while a value field's members are visited
};

std::vector<std::string> expectedMembers(const ReadingRecord& record)
{
    Expected e;
    RecordMembers::visit(record, e);
    return e.lines;
}

// A number read back as an integer or a double, as the bits of the double it stands for.
std::string asDouble(const std::string& kind, const std::string& payload)
{
    if (kind == "float")
        return payload;
    // An integer 25 gives 4039000000000000, the bits of 25.0.
    if (kind == "int")
        return bitsOf(static_cast<double>(std::stoll(payload)));
    return "not a number: " + kind;
}

// Converts only when a double is wanted under the same path; otherwise the line stays as read, and
// a mismatch shows what really came.
std::string normalized(const std::string& line, const std::string& expected)
{
    const auto split = [](const std::string& l) {
        const std::size_t a = l.find('\t'), b = l.find('\t', a + 1);
        return std::array<std::string, 3>{l.substr(0, a), l.substr(a + 1, b - a - 1), l.substr(b + 1)};
    };
    const auto got = split(line);
    const auto want = split(expected);
    if (want[1] != "double" || got[0] != want[0])
        return line;
    return got[0] + "\tdouble\t" + asDouble(got[1], got[2]);
}
} // namespace

std::vector<std::vector<std::string>> JsonCanon::read(const std::string& jsonLines)
{
    const std::string script = std::string(NORVALIS_TEST_DATA_DIR) + "/json_canon.py";
    const CommandRun run = CommandRun::run("python3 " + CommandRun::quote(script), jsonLines);
    // Not a fatal check, since gtest allows those only in functions returning void.
    EXPECT_EQ(run.exitCode, 0) << "python3 could not read the JSON lines: " << run.err;
    std::vector<std::vector<std::string>> records;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        // The marker line opens a record even if no member follows.
        if (line == "record")
            records.emplace_back();
        else if (!records.empty())
            records.back().push_back(line);
    }
    return records;
}

void JsonCanon::expectRecord(const std::vector<std::string>& members, const ReadingRecord& record,
                             const std::string& label)
{
    const std::vector<std::string> expected = expectedMembers(record);
    ASSERT_EQ(members.size(), expected.size()) << label;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(normalized(members[i], expected[i]), expected[i]) << label << ", member " << i;
}

} // namespace norvalis::test
