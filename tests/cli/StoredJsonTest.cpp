// The UTF-8 repair of stored texts reads as Qt reads: the window shows a text as QString::fromUtf8
// makes it, and norvalis-cli, which links no Qt, must print the same.
#include "cli/StoredJson.h"

#include <QString>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace norvalis {
namespace {

std::string qtRead(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

TEST(StoredJson, InvalidUtf8IsReplacedAsQtReplacesIt)
{
    const std::string r = "\xef\xbf\xbd"; // U+FFFD
    const struct {
        std::string_view bytes;
        std::string repaired;
    } cases[] = {
        {"", ""},
        {"plain ascii \x01\x7f", "plain ascii \x01\x7f"},
        {std::string_view("nul\0inside", 10), std::string("nul\0inside", 10)},
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x8c \xf4\x8f\xbf\xbf", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x8c \xf4\x8f\xbf\xbf"},
        {"\xef\xbf\xbe\xef\xbf\xbf\xef\xb7\x90", "\xef\xbf\xbe\xef\xbf\xbf\xef\xb7\x90"}, // noncharacters stay
        // overlong forms
        {"\xc0\xaf", r + r},
        {"\xc1\xbf", r + r},
        {"\xe0\x80\xaf", r + r + r},
        {"\xe0\x9f\xbf", r + r + r},
        {"\xf0\x80\x80\xaf", r + r + r + r},
        {"\xf0\x8f\xbf\xbf", r + r + r + r},
        // surrogates
        {"\xed\xa0\x80", r + r + r},
        {"\xed\xbf\xbf", r + r + r},
        {"\xed\xa0\xbd\xed\xb2\xa9", r + r + r + r + r + r},
        // above U+10FFFF
        {"\xf4\x90\x80\x80", r + r + r + r},
        {"\xf5\x80\x80\x80", r + r + r + r},
        {"\xf8\x88\x80\x80\x80", r + r + r + r + r},
        {"\xff\xfe", r + r},
        // cut short, at the end and before another character
        {"\xc3", r},
        {"\xe2\x82", r + r},
        {"\xf0\x9f\x94", r + r + r},
        {"\xe2\x82x", r + r + "x"},
        {"\xf0\x9f\x94\xc3\xa9", r + r + r + "\xc3\xa9"},
        {"a\xf0\x9f", "a" + r + r},
        // stray continuation bytes
        {"\x80", r},
        {"x\xbf\xbfy", "x" + r + r + "y"},
        {"\xc3\xa9\xa9", "\xc3\xa9" + r},
        // a byte-order mark is dropped where it begins the text only
        {"\xef\xbb\xbf" "abc", "abc"},
        {"\xef\xbb\xbf", ""},
        {"\xef\xbb\xbf\xef\xbb\xbf", "\xef\xbb\xbf"},
        {"a\xef\xbb\xbf", "a\xef\xbb\xbf"},
        {"\xef\xbb", r + r},
    };
    for (const auto& c : cases) {
        const std::string shown = testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(cli::StoredJson::validUtf8(c.bytes), c.repaired) << shown;
        EXPECT_EQ(cli::StoredJson::validUtf8(c.bytes), qtRead(c.bytes)) << shown;
    }
}

// Every text of up to four bytes from the bytes where UTF-8's rules change, and random longer
// texts of them: the same as Qt's, byte for byte.
TEST(StoredJson, RepairEqualsQtOverEveryShortTextOfBoundaryBytes)
{
    const std::string bytes("\x00\x41\x7f\x80\x8f\x90\x9f\xa0\xbb\xbf\xc0\xc1\xc2\xdf\xe0\xe1\xed\xef\xf0\xf4\xf5\xff", 22);
    std::string text;
    const auto check = [&text] {
        ASSERT_EQ(cli::StoredJson::validUtf8(text), qtRead(text)) << testing::PrintToString(text);
    };
    for (std::size_t length = 1; length <= 4; ++length) {
        text.assign(length, '\0');
        std::vector<std::size_t> digit(length, 0);
        for (bool more = true; more;) {
            for (std::size_t i = 0; i < length; ++i)
                text[i] = bytes[digit[i]];
            check();
            if (testing::Test::HasFatalFailure())
                return;
            more = false;
            for (std::size_t i = 0; i < length && !more; ++i) {
                more = ++digit[i] < bytes.size();
                if (!more)
                    digit[i] = 0;
            }
        }
    }
    std::mt19937 random(26);
    std::uniform_int_distribution<std::size_t> pick(0, bytes.size() - 1);
    std::uniform_int_distribution<std::size_t> size(5, 40);
    for (int round = 0; round < 20000 && !testing::Test::HasFatalFailure(); ++round) {
        text.resize(size(random));
        for (char& byte : text)
            byte = bytes[pick(random)];
        check();
    }
}

} // namespace
} // namespace norvalis
