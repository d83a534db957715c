// norvalis-cli testers: the testers a user could connect, with the URI that reaches each.
#include "cli/CliCommand.h"
#include "cli/Json.h"
#include "platform/accessory/bluez/TesterList.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace norvalis::cli {

namespace {

constexpr const char* kUsage =
    "usage: norvalis-cli testers [--serial-folder DIR]\n"
    "Lists, as JSON Lines, every Bluetooth device BlueZ knows that has the serial port profile\n"
    "({\"kind\":\"bluetooth\",\"name\",\"address\",\"paired\",\"connected\",\"uri\"}) and every serial port\n"
    "under DIR, /dev/serial/by-id by default ({\"kind\":\"serial\",\"name\",\"path\",\"device\",\"uri\"}).\n"
    "A uri is what --accessory and the setting `accessory` take. Without BlueZ the serial ports\n"
    "are listed and standard error says why Bluetooth is missing. Exit 0 listed, 2 bad arguments.\n";

// Names from the file system or a device may hold invalid UTF-8; each bad sequence becomes U+FFFD.
std::string text(const std::string& raw)
{
    return Json::string(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())).toStdString());
}

// Writes the members that belong to the tester's kind; a kind other than Bluetooth is written as a
// serial port. Texts go through text, so odd bytes in a name cannot break the line.
std::string line(const TesterList::Tester& tester)
{
    if (tester.kind == TesterList::Kind::Bluetooth)
        return "{\"kind\":\"bluetooth\",\"name\":" + text(tester.name) + ",\"address\":" + text(tester.address)
             + ",\"paired\":" + Json::boolean(tester.paired) + ",\"connected\":" + Json::boolean(tester.connected)
             + ",\"uri\":" + text(tester.uri) + "}";
    return "{\"kind\":\"serial\",\"name\":" + text(tester.name) + ",\"path\":" + text(tester.path)
         + ",\"device\":" + text(tester.device) + ",\"uri\":" + text(tester.uri) + "}";
}

int fail(const std::string& problem)
{
    std::fprintf(stderr, "norvalis-cli testers: %s\n%s", problem.c_str(), kUsage);
    return kExitUsage;
}

int runTesters(const std::vector<std::string>& args)
{
    std::string folder = TesterList::kSerialFolder;
    // Arguments are taken from left to right and the first decisive one ends the command: --help
    // before an unknown argument prints the help, after it the error comes first.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(kUsage, stdout);
            return kExitOk;
        }
        if (args[i] != "--serial-folder")
            return fail("unexpected argument " + args[i]);
        if (i + 1 == args.size())
            return fail("--serial-folder needs a folder");
        folder = args[++i];
    }
    // Declared outside the if so that it lives through the listing. An application that already
    // exists is used as it is, since Qt allows one at a time.
    std::unique_ptr<QCoreApplication> application; // Qt DBus wants one
    if (!QCoreApplication::instance()) {
        // Static because QCoreApplication keeps references to argc and argv, which must stay valid
        // for as long as it lives.
        static int argc = 1;
        static char name[] = "norvalis-cli";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    std::string problem;
    // A problem does not stop the listing: the testers that were found are printed, the reason
    // follows on standard error, and the exit code stays 0.
    for (const TesterList::Tester& tester : TesterList::list(folder, &problem))
        std::printf("%s\n", line(tester).c_str());
    std::fflush(stdout);
    if (!problem.empty())
        std::fprintf(stderr, "norvalis-cli testers: Bluetooth: %s\n", problem.c_str());
    return kExitOk;
}

// Registers the command at start-up through its initializer; the value itself is not needed.
[[maybe_unused]] const bool registered =
    CliCommand::addDocument("testers", &runTesters);

} // namespace

} // namespace norvalis::cli
