/*
 * Checks that an --accessory URI yields either one backend with a normalised URI or an error that
 * names the cause. Each UriCase is one parameter of the suite: the test hands its URI to
 * AccessoryBackends::fromUris and compares the outcome with the expected text. The schemes must be
 * registered before the first lookup, which the suite setup does once for all cases. The test
 * names are built from the URIs too, so a new case also needs a URI that gives a distinct name.
 */
#include "sim/AccessoryBackends.h"

#include "platform/accessory/bluez/BluezAccessoryBackend.h"

#include "tests/sim/SimTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

namespace norvalis {
namespace {

const std::string kCapture = std::string(NORVALIS_SOURCE_DIR) + "/resources/captures/tour.hex";

// The expected URI can differ from the one given, because defaults are filled in and addresses
// normalised: serial:/dev/ttyS0 comes back with @9600, and a bluez address in capitals.
struct UriCase {
    std::string uri;
    std::string expected; // the backend's own URI, or the whole error
    bool valid;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const UriCase& c, std::ostream* out)
{
    *out << c.uri;
}

class AccessoryUrisTest : public ::testing::TestWithParam<UriCase> {
protected:
    static void SetUpTestSuite()
    {
        test::ensureApplication();
        AccessoryBackends::registerSchemes();
        BluezAccessoryBackend::registerScheme();
    }
};

// Every form the programs document, each with and without its optional parts, as the
// programs take them from --accessory.
TEST_P(AccessoryUrisTest, MakesTheBackendOrNamesTheCause)
{
    const UriCase& c = GetParam();
    std::string error;
    const auto backends = AccessoryBackends::fromUris({c.uri}, &error);
    if (c.valid) {
        ASSERT_EQ(backends.size(), 1u) << error;
        EXPECT_EQ(backends.front()->uri(), c.expected);
    } else {
        EXPECT_TRUE(backends.empty());
        // The option and the URI are put in front here, so a failing case lists only the cause
        // that follows them.
        EXPECT_EQ(error, "--accessory " + c.uri + ": " + c.expected);
    }
}

// Starts with the quote that closes the scheme name, so a case appends it directly to the scheme;
// for the empty URI the two quotes meet.
const std::string kUnknown = "\" (known: bluez, replay, serial, sim, tcp)";

INSTANTIATE_TEST_SUITE_P(
    Uris, AccessoryUrisTest,
    ::testing::Values(
        UriCase{"sim", "sim", true}, UriCase{"sim:loop", "sim:loop", true}, UriCase{"sim@100", "sim@100", true},
        UriCase{"sim,seed=3", "sim,seed=3", true}, UriCase{"sim@8,seed=2", "sim@8,seed=2", true},
        UriCase{"sim:rcdauto@8", "sim:rcdauto@8", true}, UriCase{"sim:rcd,seed=5", "sim:rcd,seed=5", true},
        UriCase{"sim:rcdauto@8,seed=7", "sim:rcdauto@8,seed=7", true},
        UriCase{"sim:nope", "unknown scenario 'nope' (scenarios: tour, earth, insulation, lowohm, voltage, loop, rcd, rcdauto)", false},
        UriCase{"sim@fast", "bad rate 'fast' (frames per second, more than 0 and at most 100000, or max)", false},
        UriCase{"sim,speed=3", "bad simulator option 'speed=3' (expected seed=S)", false},
        UriCase{"serial:/dev/ttyS0", "serial:/dev/ttyS0@9600", true},
        UriCase{"serial:/dev/rfcomm0@115200", "serial:/dev/rfcomm0@115200", true},
        UriCase{"serial", "serial: needs a device path (serial:PATH[@BAUD])", false},
        UriCase{"tcp:127.0.0.1:5000", "tcp:127.0.0.1:5000", true},
        UriCase{"tcp:localhost", "tcp: needs a host and a port 1..65535 (tcp:HOST:PORT), got \"localhost\"", false},
        UriCase{"replay:" + kCapture, "replay:" + kCapture + "@4", true},
        UriCase{"replay:" + kCapture + "@20", "replay:" + kCapture + "@20", true},
        UriCase{"replay", "replay: needs a capture file (replay:FILE[@FRAMES_PER_SECOND])", false},
        UriCase{"bluez", "bluez", true},
        UriCase{"bluez:aa:bb:cc:dd:ee:0f", "bluez:AA:BB:CC:DD:EE:0F", true},
        UriCase{"bluez:00:11", "bluez: takes a device address AA:BB:CC:DD:EE:FF or nothing, got \"00:11\"", false},
        UriCase{"bluez:/dev/rfcomm0", "bluez: takes a device address AA:BB:CC:DD:EE:FF or nothing, got \"/dev/rfcomm0\"", false},
        UriCase{"bluetooth:00:11@3", "unknown accessory scheme \"bluetooth" + kUnknown, false},
        UriCase{"usb@9600", "unknown accessory scheme \"usb" + kUnknown, false},
        UriCase{"simulator,seed=1", "unknown accessory scheme \"simulator" + kUnknown, false},
        UriCase{"SIM", "unknown accessory scheme \"SIM" + kUnknown, false},
        UriCase{"", "unknown accessory scheme \"" + kUnknown, false}),
    [](const auto& info) {
        // GoogleTest wants non-empty, unique names of letters, digits and underscores. URIs that
        // differ only in punctuation would collide: sim:8 and sim@8 both become sim_8.
        std::string name;
        for (char c : info.param.uri)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        // Cutting a long name to 8 characters can make two alike, as with the capture paths, so
        // the case index is added to tell them apart.
        if (name.size() > 40)
            name = name.substr(0, 8) + std::to_string(info.index);
        return name.empty() ? std::string("empty") : name;
    });

} // namespace
} // namespace norvalis
