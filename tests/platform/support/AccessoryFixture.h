/*
 * Gives each test a reset accessory manager and a log sink that copies lines into the fixture.
 * SetUp registers the URI schemes before a test can ask the registry for a backend through addUri,
 * and TearDown resets the shared manager again so that its state does not reach the next test.
 */
#pragma once

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/accessory/AccessoryBackend.h"
#include "platform/accessory/AccessoryBackendRegistry.h"
#include "platform/accessory/EAAccessory.h"
#include "platform/accessory/EAAccessoryManager.h"
#include "tests/platform/support/TestLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace norvalis::test {

// A fresh shared accessory manager per test, the event loop, and the log lines of the test.
class AccessoryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApplication();
        AccessoryBackendRegistry::registerPlatformSchemes();
        manager().reset();
        // The sink captures this fixture, so it must be replaced before the fixture dies; the sink
        // returned here is the one TearDown puts back.
        previousSink_ = Log::setSink([this](std::string_view line) { logLines.emplace_back(line); });
    }
    void TearDown() override
    {
        manager().reset();
        // Runs while the capturing sink is still installed, so lines logged by leftover events
        // still land in logLines.
        processPending();
        Log::setSink(previousSink_);
    }

    static EAAccessoryManager& manager() { return EAAccessoryManager::sharedAccessoryManager(); }

    // Adds the backend of the URI to the manager, which then posts its notifications.
    static void addUri(const std::string& uri)
    {
        std::string error;
        auto backend = AccessoryBackendRegistry::create(uri, &error);
        // A failed assertion returns from this function only; the calling test carries on unless
        // it checks for the failure.
        ASSERT_NE(backend, nullptr) << error;
        manager().registerForLocalNotifications();
        manager().addBackend(std::move(backend));
    }

    bool logged(const std::string& text) const
    {
        return std::any_of(logLines.begin(), logLines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    // The entry must hold exactly a shared_ptr to EAAccessory: any_cast converts nothing and
    // throws on another type.
    static std::shared_ptr<EAAccessory> accessoryOf(const Notification& notification)
    {
        return std::any_cast<std::shared_ptr<EAAccessory>>(notification.userInfo.at(EAAccessoryKey));
    }

    std::vector<std::string> logLines;

private:
    Log::Sink previousSink_;
};

} // namespace norvalis::test
