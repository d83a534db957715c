// The setting teamDatabase checked before anything connects.
#include "team/TeamUri.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace norvalis::test {
namespace {

struct UriCase {
    const char* uri;
    const char* refusal; // part of the problem, or nullptr when usable
    const char* sslmode; // the sslmode added, or nullptr when none is
};

class TeamUriTest : public ::testing::TestWithParam<UriCase> {
protected:
    void SetUp() override
    {
        for (const char* name : {"PGHOST", "PGHOSTADDR", "PGSSLMODE", "PGPORT", "PGDATABASE"})
            unsetenv(name);
    }
};

TEST_P(TeamUriTest, LoopbackMayGoWithoutTlsAnythingElseNeedsCheckedTls)
{
    const UriCase& c = GetParam();
    const TeamUri uri = TeamUri::parse(c.uri);
    if (c.refusal) {
        EXPECT_FALSE(uri.usable());
        EXPECT_NE(uri.problem().find(c.refusal), std::string::npos) << uri.problem();
        EXPECT_EQ(uri.problem().find("s3cret"), std::string::npos) << uri.problem();
        return;
    }
    ASSERT_TRUE(uri.usable()) << uri.problem();
    std::string added;
    for (const auto& [keyword, value] : uri.parameters())
        if (keyword == "sslmode")
            added = value;
    EXPECT_EQ(added, c.sslmode ? c.sslmode : "");
}

INSTANTIATE_TEST_SUITE_P(
    Uris, TeamUriTest,
    ::testing::Values(UriCase{"postgresql://alice@127.0.0.1:5432/team", nullptr, nullptr},
                      UriCase{"postgresql://alice@127.3.2.1/team?sslmode=disable", nullptr, nullptr},
                      UriCase{"postgresql://alice@[::1]:5432/team?sslmode=disable", nullptr, nullptr},
                      UriCase{"postgresql://alice@localhost/team", nullptr, nullptr},
                      UriCase{"postgresql://alice@/team?host=/run/postgresql", nullptr, nullptr},
                      UriCase{"postgresql://alice@db.example.com/team", nullptr, "verify-full"},
                      UriCase{"postgres://alice@10.1.2.3/team?sslmode=verify-ca", nullptr, nullptr},
                      UriCase{"postgresql://alice@db.example.com/team?sslmode=disable", "sslmode=disable is refused", nullptr},
                      UriCase{"postgresql://alice@10.1.2.3/team?sslmode=allow", "sslmode=allow is refused", nullptr},
                      UriCase{"postgresql://alice@10.1.2.3/team?sslmode=prefer", "sslmode=prefer is refused", nullptr},
                      UriCase{"postgresql://alice@10.1.2.3/team?sslmode=require", "sslmode=require is refused", nullptr},
                      UriCase{"postgresql://alice@127.0.0.1,db.example.com/team?sslmode=disable", "refused for db.example.com", nullptr},
                      UriCase{"postgresql://alice:s3cret@127.0.0.1/team", "must not hold a password", nullptr},
                      UriCase{"postgresql://alice@127.0.0.1/team?password=s3cret", "must not hold a password", nullptr},
                      UriCase{"postgresql://alice@127.0.0.1/team?sslpassword=s3cret", "must not hold the client key's password", nullptr},
                      UriCase{"host=127.0.0.1 password=s3cret", "not a PostgreSQL connection URI", nullptr},
                      UriCase{"postgresql://alice@127.0.0.1/team?nosuchkey=s3cret", "not a PostgreSQL connection URI", nullptr}),
    [](const ::testing::TestParamInfo<UriCase>& info) { return "case" + std::to_string(info.index); });

TEST(TeamUriEnvironment, AnSslmodeFromTheEnvironmentIsCheckedToo)
{
    setenv("PGSSLMODE", "disable", 1);
    const TeamUri uri = TeamUri::parse("postgresql://alice@db.example.com/team");
    unsetenv("PGSSLMODE");
    EXPECT_FALSE(uri.usable());
    EXPECT_NE(uri.problem().find("sslmode=disable is refused"), std::string::npos);
}

} // namespace
} // namespace norvalis::test
