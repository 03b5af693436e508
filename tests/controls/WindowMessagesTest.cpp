/*
 * Posts registered window messages to a recording receiver and checks their delivery, payload
 * ownership and names. A posted message travels as a Qt event that owns its optional payload; the
 * receiver takes the payload over when the event loop delivers it, and an event dropped before
 * that has to free it. The tests therefore post first, then run the event loop, then look at what
 * was recorded.
 */
#include "controls/WindowMessages.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <QCoreApplication>
#include <QSet>
#include <QTest>

#include <string>
#include <thread>
#include <vector>

namespace {

// Records posted messages in order of arrival. The payload's text is copied out, so a record stays
// valid after the payload is gone.
class MessageReceiver : public QObject
{
public:
    struct Received
    {
        WindowMessage message;
        uintptr_t wParam;
        intptr_t lParam;
        std::u16string itemText; // of the payload, empty without one
    };
    std::vector<Received> received;

protected:
    bool event(QEvent* event) override
    {
        // Qt's own events go to the base class. Whatever is left is cast without a check, so
        // nothing but WindowMessageEvent may be sent to this receiver with a type from
        // QEvent::User upwards.
        if (event->type() < QEvent::User) {
            return QObject::event(event);
        }
        auto* message = static_cast<WindowMessageEvent*>(event);
        // May be empty: a message can be posted without a payload, and then the recorded text is
        // empty too.
        const auto payload = message->TakePayload();
        received.push_back({message->Message(), message->WParam(), message->LParam(),
                            payload ? std::u16string(payload->itemText.View()) : std::u16string()});
        return true;
    }
};

// "Site A" .. "Site Z", over and over.
std::u16string PostedSiteName(int i)
{
    // Indexes 1 and 27 both give "Site B", so a name alone does not identify a post.
    std::u16string name = u"Site ";
    name += static_cast<char16_t>(u'A' + i % 26);
    return name;
}

TEST(WindowMessagesTest, EventsPostedFromAWorkerArriveOnceInOrderWithTheirPayloads)
{
    // More than the 26 names, so lParam carries the index that tells repeats apart.
    constexpr int kPosts = 50;
    MessageReceiver receiver;
    std::thread worker([&] {
        for (int i = 0; i < kPosts; ++i) {
            auto request = std::make_unique<MyDataTreeRefreshRequest_s>();
            request->itemText = CWideString(PostedSiteName(i));
            PostRegisteredMessage(&receiver, WindowMessage::MyDataTreeRefreshRequest, 0, i,
                                  std::move(request));
        }
        // Posted last and without a payload, it marks the end of the sequence and checks that no
        // text from an earlier message clings to it.
        PostRegisteredMessage(&receiver, WindowMessage::LifelinePacketReceived);
    });
    // The receiver lives on the test's thread, so the posts stay queued until the wait below runs
    // that thread's event loop.
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.received.size() == kPosts + 1; }, 600000));
    // The wait ends as soon as 51 messages are there. One more pass lets a duplicate arrive, which
    // the exact count below would catch.
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.received.size(), static_cast<size_t>(kPosts + 1));
    for (int i = 0; i < kPosts; ++i) {
        EXPECT_EQ(receiver.received[i].message, WindowMessage::MyDataTreeRefreshRequest);
        EXPECT_EQ(receiver.received[i].lParam, i);
        EXPECT_EQ(receiver.received[i].itemText, PostedSiteName(i));
    }
    EXPECT_EQ(receiver.received.back().message, WindowMessage::LifelinePacketReceived);
    EXPECT_TRUE(receiver.received.back().itemText.empty());
}

TEST(WindowMessagesTest, AnUndeliveredEventFreesItsPayload)
{
#if defined(__SANITIZE_ADDRESS__)
    // Establishes that nothing has leaked so far, so a leak found at the end comes from this test.
    ASSERT_EQ(__lsan_do_recoverable_leak_check(), 0) << "a leak before the test";
#endif
    auto receiver = std::make_unique<MessageReceiver>();
    auto request = std::make_unique<MyDataTreeRefreshRequest_s>();
    request->itemText = u"Site A";
    ASSERT_TRUE(PostRegisteredMessage(receiver.get(), WindowMessage::MyDataTreeRefreshRequest, 0, 1,
                                      std::move(request)));
    // Qt removes the events still queued for an object when it is destroyed, so deleting the
    // receiver deletes the event without delivering it.
    receiver.reset();
    QCoreApplication::processEvents();
#if defined(__SANITIZE_ADDRESS__)
    // The payload and its text are no longer reachable: freed, or the leak check finds them.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#else
    // The steps above still run in such a build, but a leaked payload would go unnoticed, so the
    // test reports itself as skipped rather than passed.
    GTEST_SKIP() << "the leak check needs the address sanitizer";
#endif
}

// TimeDisplayChangeRequest is refused even with a valid receiver, and a null receiver gives false
// for a message of another kind. The event loop runs before the last check, since a wrongly queued
// event would not show until then.
TEST(WindowMessagesTest, TheSentMessageAndANullReceiverAreNotPosted)
{
    MessageReceiver receiver;
    EXPECT_FALSE(PostRegisteredMessage(&receiver, WindowMessage::TimeDisplayChangeRequest, 1));
    EXPECT_FALSE(PostRegisteredMessage(nullptr, WindowMessage::GeneralSettingsChanged));
    QCoreApplication::processEvents();
    EXPECT_TRUE(receiver.received.empty());
}

// Looks up each name, then turns the message back into its name. The set catches two names that
// share a value: it would then hold fewer than 15.
TEST(WindowMessagesTest, EachRegisteredNameNamesOneMessage)
{
    const char* const names[] = {"UWM_LIFELINEPACKETRECEIVED",
                                 "UWM_DEVICEDISCONNECTED",
                                 "UWM_SELECTLISTVIEWROWREQUESTRECIEVED",
                                 "UWM_TIMEDISPLAYCHANGEREQUEST",
                                 "UWM_MYDATATREEREFRESHREQUESTRECEIVED",
                                 "UWM_MYDATATEXTVIEWREFRESHREQUESTRECEIVED",
                                 "UWM_MYDATAGRAPHVIEWREFRESHREQUESTRECEIVED",
                                 "UWM_HOMEGRAPHVIEWREFRESHREQUESTRECEIVED",
                                 "UWM_GENERALSETTINGSCHANGED",
                                 "UWM_HOMEVIEWSETTINGSCHANGED",
                                 "UWM_DATAVIEWSETTINGSCHANGED",
                                 "UWM_GRAPHVIEWDEFAULTSETTINGSCHANGED",
                                 "UWM_SENSORCALIBRATIONCHANGED",
                                 "UWM_LOGCONFIGURATIONCHANGED",
                                 "UWM_SITEEDITENABLEDISABLEDSTATECHANGEREQUEST"};
    QSet<int> types;
    for (const char* name : names) {
        WindowMessage message{};
        ASSERT_TRUE(FindRegisteredMessage(name, message)) << name;
        EXPECT_STREQ(RegisteredMessageName(message), name);
        types.insert(static_cast<int>(message));
    }
    EXPECT_EQ(types.size(), 15);
    WindowMessage unknown{};
    EXPECT_FALSE(FindRegisteredMessage("UWM_NOTHING", unknown));
    // A message without a registered name gives an empty string, not null, which EXPECT_STREQ
    // would tell apart.
    EXPECT_STREQ(RegisteredMessageName(WindowMessage::TreeItemDropped), "");
}

} // namespace
