#pragma once

#include "link/BluetoothConnect.h"
#include "link/BusinessCommunicationDelegate.h"
#include "link/EADSessionController.h"
#include "frame/FrameBuilder.h"
#include "frame/QV7310protocal.h"
#include "platform/UserDefaults.h"
#include "platform/accessory/EASession.h"
#include "platform/accessory/SerialAccessoryBackend.h"
#include "tests/platform/support/AccessoryFixture.h"
#include "tests/platform/support/NotificationRecorder.h"
#include "tests/platform/support/DeviceLink.h"
#include "tests/platform/support/PseudoTerminal.h"

#include <filesystem>
#include <string>
#include <vector>

namespace norvalis::test {

// Keeps every record the link handler delivers.
class RecordCollector : public BusinessCommunicationDelegate {
public:
    void didReceive7310Data(ReadingRecord record, bool success) override
    {
        records.push_back(std::move(record));
        successes.push_back(success);
    }
    std::vector<ReadingRecord> records;
    std::vector<bool> successes;
};

// The real link over real devices: a fresh accessory manager and session controller, user
// defaults in a temporary file, and frames that tell each other apart.
class LinkFixture : public AccessoryFixture {
protected:
    void SetUp() override
    {
        AccessoryFixture::SetUp();
        EADSessionController::sharedController().reset();
        UserDefaults::resetStandardUserDefaults(devices.folder() / "defaults.conf");
    }
    void TearDown() override
    {
        EADSessionController::sharedController().reset();
        AccessoryFixture::TearDown();
    }

    // Looks at the node every 20 ms, so that a test need not wait half a second per change.
    static void addSerial(const std::filesystem::path& path)
    {
        manager().addBackend(std::make_unique<SerialAccessoryBackend>(path, 9600, std::chrono::milliseconds(20)));
    }

    // The link handler as the live screen makes it, with no pause on a disconnect.
    void startLink()
    {
        link.setDisconnectPause(std::chrono::milliseconds(0));
        link.initBlue();
        link.setDelegate(&collector);
    }

    // A valid low-ohm frame whose first value is the sequence number.
    static std::vector<std::uint8_t> frame(std::uint16_t sequence)
    {
        FrameParts parts;
        parts.function = '3';
        parts.values[0] = {sequence, FrameBuilder::status(false, 0, 2)};
        const auto bytes = FrameBuilder::build(parts);
        return {bytes.begin(), bytes.end()};
    }
    static ReadingRecord decoded(const std::vector<std::uint8_t>& bytes)
    {
        QV7310protocal decoder;
        return decoder.initFromNSdata(bytes).getAllDataStructValue();
    }
    static ReadingRecord decodedText(const std::string& text)
    {
        QV7310protocal decoder;
        return decoder.initFromString(text).getAllDataStructValue();
    }
    static std::vector<std::uint8_t> join(const std::vector<std::vector<std::uint8_t>>& parts)
    {
        std::vector<std::uint8_t> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    bool waitForRecords(std::size_t count)
    {
        return waitUntil([&] { return collector.records.size() >= count; });
    }
    EADSessionController& controller() { return EADSessionController::sharedController(); }
    std::int64_t storedBlueState() const
    {
        return UserDefaults(devices.folder() / "defaults.conf").integerForKey(kBlueStateKey);
    }

    DeviceLink devices; // its folder also holds the user defaults
    NotificationRecorder states{kBlueViewNotification};
    RecordCollector collector;
    BluetoothConnect link;
};

} // namespace norvalis::test
