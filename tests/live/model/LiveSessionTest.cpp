/*
 * Drives a LiveSession with prepared readings and posted link-state notifications, then checks the
 * model and what a listener heard. A reading or state reaches the session first, which updates
 * itself before calling the listener. The tests also cover the session's ties to the link and to
 * the database: it is the link's delegate only while it exists, and it can capture only when given
 * a ServiceDao. Notifications are delivered during the post, so checks follow directly without
 * waiting.
 */
#include "live/model/LiveSession.h"

#include "link/BluetoothConnect.h"
#include "link/EADSessionController.h"
#include "live/model/LiveSessionListener.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedState.h"
#include "platform/UserDefaults.h"
#include "platform/accessory/EAAccessoryManager.h"
#include "storage/ServiceDao.h"
#include "tests/live/model/Readings.h"
#include "tests/storage/TempDocuments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvalis {
namespace {

using namespace norvalis::test;

// Writes down what it hears and lets the display follow each state, as the screen does.
class HeardListener : public LiveSessionListener {
public:
    // Registers on construction and deregisters on destruction through the same reference, so the
    // session must outlive the listener. Declaring the listener after the session gives that
    // order.
    explicit HeardListener(LiveSession& session) : session_(session) { session.setListener(this); }
    ~HeardListener() override { session_.setListener(nullptr); }
    void readingPresented() override { heard.push_back("reading " + session_.model().strfunction().str()); }
    void linkStateChanged(int state) override
    {
        // bluestate is read inside the callback, so the recorded text shows whether the session
        // had already stored the new state when it called.
        heard.push_back("state " + std::to_string(state) + " bluestate " + std::to_string(session_.bluestate()));
        // With a listener set, this call is what makes the display follow the state; the test
        // without a listener checks the session on its own.
        session_.viewStatus(state);
    }
    std::vector<std::string> heard;

private:
    LiveSession& session_;
};

class LiveSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SharedState::resetAll();
        // Keeps stored settings in the temporary folder, so tests neither read nor change the
        // user's own defaults.
        UserDefaults::resetStandardUserDefaults(documents.folder() / "defaults.conf");
        EAAccessoryManager::sharedAccessoryManager().reset();
    }
    // Both shared controllers outlive a test, so they are reset here while the temporary folder
    // still exists; the fixture's members are destroyed only after TearDown.
    void TearDown() override
    {
        EADSessionController::sharedController().reset();
        EAAccessoryManager::sharedAccessoryManager().reset();
    }
    static void announce(const std::string& state)
    {
        NotificationCenter::defaultCenter().postNotificationName(kBlueViewNotification, state);
    }

    TempDocuments documents;
};

// Parsing accepts leading blanks and a sign and stops at the first character that is not a digit,
// so "12abc" gives 12. Text without leading digits gives 0, and so does a number too large for the
// range, instead of being clamped.
TEST_F(LiveSessionTest, notificationTextsGiveTheirState)
{
    const std::pair<std::string, int> cases[] = {
        {"1", 1}, {"0", 0}, {"7", 7}, {"-1", -1}, {" 1", 1}, {"+1", 1}, {"12abc", 12}, {"", 0}, {"x", 0},
        {"99999999999999999999", 0},
    };
    for (const auto& [text, state] : cases)
        EXPECT_EQ(LiveSession::stateOf(text), state) << '"' << text << '"';
}

TEST_F(LiveSessionTest, readingsAndStatesReachTheModelThenTheListener)
{
    LiveSession session;
    HeardListener listener(session);
    session.observeLinkState();
    session.didReceive7310Data(earthReading(), true);
    EXPECT_FALSE(session.model().label(DisplayLabel::D1Value).hidden);
    announce("1");
    // State 1 must leave the reading on display; only state 0 hides it and clears the highlight.
    EXPECT_FALSE(session.model().label(DisplayLabel::D1Value).hidden);
    announce("0");
    EXPECT_TRUE(session.model().label(DisplayLabel::D1Value).hidden);
    EXPECT_EQ(session.model().highlight(), 0);
    const std::vector<std::string> expected = {"reading " + earthReading().strfunction.str(), "state 1 bluestate 1",
                                               "state 0 bluestate 0"};
    EXPECT_EQ(listener.heard, expected);
}

TEST_F(LiveSessionTest, withoutAListenerTheDisplayStillFollowsTheState)
{
    LiveSession session;
    session.observeLinkState();
    session.didReceive7310Data(earthReading(), true);
    announce("0");
    EXPECT_EQ(session.bluestate(), 0);
    EXPECT_TRUE(session.model().label(DisplayLabel::D1Value).hidden);
}

TEST_F(LiveSessionTest, statesBeforeObservingAndAfterTheEndAreNotHeard)
{
    // Held by pointer so that the session can be destroyed in mid-test, after the inner block has
    // removed its listener.
    auto session = std::make_unique<LiveSession>();
    {
        HeardListener listener(*session);
        announce("1");
        EXPECT_TRUE(listener.heard.empty());
        session->observeLinkState();
        announce("1");
        EXPECT_EQ(listener.heard.size(), 1u);
    }
    session.reset();
    announce("0"); // would reach a destroyed session if it still observed
}

TEST_F(LiveSessionTest, startsTheLinkAndIsItsDelegateUntilItEnds)
{
    // Starts from 1 so that the 0 read back later can only have been written by the search.
    UserDefaults::standardUserDefaults().setInteger(1, kBlueStateKey);
    // Declared outside the inner block so that the link outlives the session and its delegate can
    // be checked afterwards.
    BluetoothConnect link;
    {
        LiveSession session;
        session.initBlue(link);
        EXPECT_EQ(link.delegate(), &session);
        EXPECT_EQ(session.link(), &link);
        // The start-up search found no tester and stored that.
        EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(kBlueStateKey), 0);
    }
    EXPECT_EQ(link.delegate(), nullptr);
}

TEST_F(LiveSessionTest, capturesOnlyWithADataAccessObject)
{
    EXPECT_EQ(LiveSession().capture(), nullptr);
    ServiceDao dao(documents.database());
    LiveSession session(&dao);
    ASSERT_NE(session.capture(), nullptr);
    session.didReceive7310Data(earthReading(), true);
    EXPECT_EQ(session.capture()->capture(session.model()), MeasurementCapture::Outcome::Stored);
    // A second ServiceDao opened on the same database finds the row, so the capture was committed
    // and is not just visible to the object that wrote it.
    EXPECT_EQ(ServiceDao(documents.database()).findMeasureForm(false).size(), 1u);
}

} // namespace
} // namespace norvalis
