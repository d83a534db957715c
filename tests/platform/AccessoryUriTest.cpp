/*
 * Checks how accessory URIs become backends. Each table row goes through the registry once the
 * platform's schemes are registered: a good URI must yield a backend that reports its own
 * normalised URI and the tester protocol, and a bad one must yield null with a telling error. A
 * separate test registers a scheme of its own to see exactly what text the registry hands to a
 * factory.
 */
#include "platform/accessory/AccessoryBackend.h"
#include "platform/accessory/AccessoryBackendRegistry.h"
#include "tests/platform/support/TestLoop.h"

#include <gtest/gtest.h>

#include <ostream>
#include <cctype>

namespace norvalis {
namespace {

struct UriCase {
    std::string uri;
    std::string expected; // the backend's own URI, or a piece of the error
    bool valid;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const UriCase& c, std::ostream* out)
{
    *out << c.uri;
}

class AccessoryUriTest : public ::testing::TestWithParam<UriCase> {};

TEST_P(AccessoryUriTest, MakesTheBackendOrSaysWhyNot)
{
    test::testApplication();
    AccessoryBackendRegistry::registerPlatformSchemes();
    const UriCase& c = GetParam();
    std::string error;
    const std::unique_ptr<AccessoryBackend> backend = AccessoryBackendRegistry::create(c.uri, &error);
    if (c.valid) {
        // Asserts rather than expects, because the next lines dereference the backend.
        ASSERT_NE(backend, nullptr) << error;
        EXPECT_EQ(backend->uri(), c.expected);
        EXPECT_EQ(backend->protocolStrings(), std::vector<std::string>{kTesterProtocol});
    } else {
        EXPECT_EQ(backend, nullptr);
        // A substring match, so a row may give only the part of the message that matters.
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// The rows pin defaults as well as errors. A serial path without a rate comes back with @9600 and
// a replay file without a speed with @4, while a speed of 0 comes back as max. An @ inside a path,
// as in /tmp/a@b/tty, stays part of the path.
INSTANTIATE_TEST_SUITE_P(
    Uris, AccessoryUriTest,
    ::testing::Values(UriCase{"serial:/dev/ttyUSB0", "serial:/dev/ttyUSB0@9600", true},
                      UriCase{"serial:/dev/rfcomm0@115200", "serial:/dev/rfcomm0@115200", true},
                      UriCase{"serial:/tmp/a@b/tty", "serial:/tmp/a@b/tty@9600", true},
                      UriCase{"serial:/dev/ttyS0@12345", "unsupported baud rate \"12345\"", false},
                      UriCase{"serial:/dev/ttyS0@fast", "unsupported baud rate", false},
                      UriCase{"serial:", "needs a device path", false},
                      UriCase{"tcp:127.0.0.1:5000", "tcp:127.0.0.1:5000", true},
                      UriCase{"tcp:[::1]:5000", "tcp:[::1]:5000", true},
                      UriCase{"tcp:localhost", "needs a host and a port", false},
                      UriCase{"tcp::5000", "needs a host and a port", false},
                      UriCase{"tcp:localhost:0", "needs a host and a port", false},
                      UriCase{"tcp:localhost:65536", "needs a host and a port", false},
                      UriCase{"replay:/tmp/capture.bin", "replay:/tmp/capture.bin@4", true},
                      UriCase{"replay:/tmp/capture.hex@25", "replay:/tmp/capture.hex@25", true},
                      UriCase{"replay:/tmp/capture.hex@max", "replay:/tmp/capture.hex@max", true},
                      UriCase{"replay:/tmp/capture.hex@0", "replay:/tmp/capture.hex@max", true},
                      UriCase{"replay:/tmp/capture.hex@-1", "frames per second", false},
                      UriCase{"replay:", "needs a capture file", false},
                      UriCase{"bluetooth:00:11", "unknown accessory scheme \"bluetooth\"", false},
                      UriCase{"", "unknown accessory scheme", false}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique and not empty. So "tcp::5000" becomes "tcp__5000", and two URIs that differ only
        // in punctuation would clash.
        std::string name;
        for (char c : info.param.uri)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name.empty() ? std::string("empty") : name;
    });

TEST(AccessoryBackendRegistry, PassesEverythingAfterTheSchemeToItsFactory)
{
    std::vector<std::string> arguments;
    AccessoryBackendRegistry::registerScheme("probe", [&](const std::string& argument, std::string* error) {
        arguments.push_back(argument);
        *error = "probe refuses";
        return std::unique_ptr<AccessoryBackend>();
    });
    std::string error;
    // Only the first colon splits the URI, so the factory gets "a:b@c" whole.
    EXPECT_EQ(AccessoryBackendRegistry::create("probe:a:b@c", &error), nullptr);
    EXPECT_EQ(error, "probe refuses");
    // Without a colon the whole text is the scheme, and the factory still runs, with an empty
    // argument.
    EXPECT_EQ(AccessoryBackendRegistry::create("probe", &error), nullptr);
    EXPECT_EQ(arguments, (std::vector<std::string>{"a:b@c", ""}));
}

} // namespace
} // namespace norvalis
