// The records' digests: the pushed ones are kept on both sides, so they must not change with the
// library that computes them.
#include "team/Sha256.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <string>

namespace norvalis::test {
namespace {

TEST(Sha256Test, GivesTheStandardDigests)
{
    EXPECT_EQ(Sha256::hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256::hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Sha256Test, AgreesWithQtOnLongTextWithAnyByte)
{
    std::string bytes(3'000'001, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    const QByteArray qt = QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256);
    EXPECT_EQ(Sha256::hex(bytes), qt.toHex().toStdString());
}

} // namespace
} // namespace norvalis::test
