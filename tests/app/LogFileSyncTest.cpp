/*
 * Runs LogFileSync over real logs in "Site Data" and compares what it posts to the user interface
 * with what the location master then holds. RecordingReceiver takes the place of the user
 * interface: it keeps each tree request under a lock and lets a test wait for a post or react to
 * it. Most tests call RunPass and check the result on their own thread, while the last two start
 * the sync's thread and wait for its posts. The sync is built on first use, when the services
 * exist, and destroyed before they are released.
 */
#include "ImportTestSupport.h"

#include "app/LogFileSync.h"
#include "services/IViewNotifier.h"

#include <algorithm>
#include <condition_variable>
#include <functional>

namespace {

// Holds its own copies of a request's fields, because the request is destroyed when the receiver's
// callback returns.
struct PostedRequest
{
    uint32_t action, parentKind;
    std::u16string parent;
    uint32_t itemKind;
    std::u16string text, key;
    bool operator==(const PostedRequest&) const = default;
};

// Lets a failed comparison print readable values; the names go out as UTF-8 because a narrow
// stream does not print char16_t strings as text.
std::ostream& operator<<(std::ostream& out, const PostedRequest& r)
{
    return out << r.action << "," << r.parentKind << "," << CWideString(r.parent).ToUtf8() << ","
               << r.itemKind << "," << CWideString(r.text).ToUtf8();
}

// What the thread asks of the user interface, kept for the test (not installed for the store).
class RecordingReceiver : public IViewNotifier
{
public:
    void PostMyDataTreeRefreshRequest(std::unique_ptr<MyDataTreeRefreshRequest_s> request) override
    {
        std::function<void()> hook;
        {
            std::lock_guard lock(m_lock);
            requests.push_back({request->actionCode, request->parentKind,
                                std::u16string(request->parentName.View()), request->itemKind,
                                std::u16string(request->itemText.View()),
                                std::u16string(request->itemKey.View())});
            // The hook is copied under the lock but called after it is released: a hook may call
            // Requests(), which takes the same non-recursive mutex and would deadlock. It runs on
            // the thread that posted.
            hook = onPost;
        }
        m_changed.notify_all();
        if (hook) {
            hook();
        }
    }
    void FillDashboardSiteCombo() override
    {
        std::lock_guard lock(m_lock);
        ++dashboardRefills;
    }
    // The thread tells nothing else.
    void PostLifelinePacketReceived() override {}
    void PostDeviceDisconnected() override {}
    void UpdateSiteCommandState() override {}
    void SetWaitCursor(bool) override {}

    std::vector<PostedRequest> Requests()
    {
        std::lock_guard lock(m_lock);
        return requests;
    }
    // Waits for the count of requests; false when it did not come (a generous bound, not a timing).
    bool WaitFor(size_t count)
    {
        std::unique_lock lock(m_lock);
        // The condition is tested before the first wait, so requests that came earlier count too,
        // and more than the asked number also satisfies it.
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return requests.size() >= count; });
    }

    std::vector<PostedRequest> requests;
    // Tests read this without the lock, and only after RunPass has returned on their own thread.
    int dashboardRefills = 0;
    // Set before the thread is started, since the posting side reads it on every request.
    std::function<void()> onPost;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
};

class LogFileSyncTest : public WorkingFolderFixture
{
protected:
    LogFileSync& Sync()
    {
        // Built here and not in the constructor because the services it is given exist only after
        // SetUp.
        if (!m_sync) {
            m_sync = std::make_unique<LogFileSync>(*GetSettingsInterface(), *GetLocationMasterInterface(),
                                                   &m_receiver);
        }
        return *m_sync;
    }
    void TearDown() override
    {
        // The sync was given references to the services, so it goes before the base class releases
        // them.
        m_sync.reset();
        WorkingFolderFixture::TearDown();
    }

    RecordingReceiver m_receiver;
    std::unique_ptr<LogFileSync> m_sync;
};

TEST_F(LogFileSyncTest, TwoNewFilesOfANewSiteAddItOnceThenTheirLogs)
{
    WriteSiteLog(m_siteData / "a.vml", u"Lake B");
    WriteSiteLog(m_siteData / "b.vml", u"Lake B");
    Sync().RunPass();
    auto requests = m_receiver.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The site is posted first, under "Site Data", so that the logs that follow have a parent to
    // go under.
    EXPECT_EQ(requests[0], (PostedRequest{5, 5, u"Site Data", 7, u"Lake B", u"Lake B"}));
    std::vector<std::u16string> logs;
    for (size_t i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].action, 1u);
        EXPECT_EQ(requests[i].parentKind, 7u);
        EXPECT_EQ(requests[i].parent, u"Lake B");
        EXPECT_EQ(requests[i].itemKind, 9u);
        EXPECT_EQ(requests[i].key, requests[i].text);
        logs.push_back(requests[i].text);
    }
    // The order in which the two files are met is not fixed, so the names are sorted before they
    // are compared.
    std::sort(logs.begin(), logs.end());
    EXPECT_EQ(logs, (std::vector<std::u16string>{u"a.vml", u"b.vml"}));
    // Two files but one new site: the combo is refilled once, not once for each log.
    EXPECT_EQ(m_receiver.dashboardRefills, 1);
    auto filed = FiledLogs(u"Lake B");
    std::sort(filed.begin(), filed.end());
    EXPECT_EQ(filed, logs);

    // The next pass finds them known.
    Sync().RunPass();
    EXPECT_EQ(m_receiver.Requests().size(), 3u);
}

TEST_F(LogFileSyncTest, APostCorrectedFileIsFiledWithItsFolderAndABackslash)
{
    WriteSiteLog(m_siteData / "Post Corrected Files" / "y.vml", u"Lake B");
    Sync().RunPass();
    const auto requests = m_receiver.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Request 0 adds the site. The log's name keeps its folder relative to "Site Data", and the
    // separator is a backslash whatever the platform's own is.
    EXPECT_EQ(requests[1], (PostedRequest{1, 7, u"Lake B", 9, u"Post Corrected Files\\y.vml",
                                          u"Post Corrected Files\\y.vml"}));
    EXPECT_EQ(FiledLogs(u"Lake B"), std::vector<std::u16string>{u"Post Corrected Files\\y.vml"});
}

TEST_F(LogFileSyncTest, AStoredNameInOtherLetterCaseCountsAsKnown)
{
    CLocationLogFile stored;
    stored.fileName = u"X.VML";
    ASSERT_EQ(GetLocationMasterInterface()->AddLogFileToSite(u"Lake B", stored, 1), 0);
    WriteSiteLog(m_siteData / "x.vml", u"Lake B");
    Sync().RunPass();
    // X.VML is stored and x.vml is on disk: neither the site nor the log is posted, and the stored
    // spelling stays as it was.
    EXPECT_TRUE(m_receiver.Requests().empty());
    EXPECT_EQ(FiledLogs(u"Lake B"), std::vector<std::u16string>{u"X.VML"});
}

TEST_F(LogFileSyncTest, AnUnreadableFilePostsNothing)
{
    std::ofstream(m_siteData / "broken.vml") << "not a log";
    Sync().RunPass();
    EXPECT_TRUE(m_receiver.Requests().empty());
    EXPECT_EQ(m_receiver.dashboardRefills, 0);
}

// A file that stays unreadable over two passes is named with why in one box, once; one still growing
// between passes (being copied in) is not.
TEST_F(LogFileSyncTest, FilesThatCannotBeReadAsLogsAreNamedWithWhyInOneBoxOnce)
{
    WriteSiteLog(m_siteData / "cut.vml", u"Lake B");
    const std::string whole = FileBytes(m_siteData / "cut.vml");
    // Half of a real log still begins like one, so it gets a different reason from notes.vml. The
    // temporary stream closes at the end of the statement, so the bytes are on disk before the
    // pass.
    std::ofstream(m_siteData / "cut.vml", std::ios::binary | std::ios::trunc)
        << whole.substr(0, whole.size() / 2);
    std::ofstream(m_siteData / "notes.vml") << "not a log";
    std::ofstream(m_siteData / "growing.vml") << "first";

    Sync().RunPass();
    EXPECT_TRUE(m_boxes.Requests().empty());
    // The file is unreadable in both passes but its content differs between them, so the second
    // pass must leave it out of the box.
    std::ofstream(m_siteData / "growing.vml", std::ios::app) << " and more";
    Sync().RunPass();

    ASSERT_EQ(m_boxes.Requests().size(), 1u);
    const std::string text = m_boxes.Requests()[0].text.ToUtf8();
    EXPECT_EQ(text.rfind("These files in \"Site Data\" cannot be read as logs:\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n" + (m_siteData / "cut.vml").string() +
                        ": The file is cut short: it ends inside the log."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n" + (m_siteData / "notes.vml").string() + ": The file is not a log."),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("growing.vml"), std::string::npos) << text;
    EXPECT_TRUE(m_receiver.Requests().empty());

    // Told once: the next passes name only what changed and stayed unreadable since.
    Sync().RunPass();
    Sync().RunPass();
    // growing.vml last changed before the second pass, so it has now stayed the same and gets a
    // box of its own. The two files named earlier do not come again, and the extra pass adds no
    // third box.
    ASSERT_EQ(m_boxes.Requests().size(), 2u);
    EXPECT_EQ(m_boxes.Requests()[1].text.ToUtf8(), "These files in \"Site Data\" cannot be read as logs:\n" +
                                                       (m_siteData / "growing.vml").string() +
                                                       ": The file is not a log.");
}

TEST_F(LogFileSyncTest, ALogWithoutASiteNameGoesUnderDefaultSite)
{
    WriteSiteLog(m_siteData / "nameless.vml", u"");
    Sync().RunPass();
    EXPECT_EQ(FiledLogs(u"Default Site"), std::vector<std::u16string>{u"nameless.vml"});
}

TEST_F(LogFileSyncTest, TheThreadRunsAPassStopsAndStartsAgain)
{
    WriteSiteLog(m_siteData / "a.vml", u"Lake B");
    ASSERT_TRUE(Sync().StartSyncLogFilesThread());
    // The first request is the new site, the second its log.
    ASSERT_TRUE(m_receiver.WaitFor(2));
    EXPECT_TRUE(Sync().StopSyncLogFilesThread());

    WriteSiteLog(m_siteData / "b.vml", u"Lake B");
    ASSERT_TRUE(Sync().StartSyncLogFilesThread());
    // The count runs on from the first start. The site is known by now, so b.vml adds just one
    // request, the third, at index 2.
    ASSERT_TRUE(m_receiver.WaitFor(3));
    EXPECT_TRUE(Sync().StopSyncLogFilesThread());
    EXPECT_EQ(m_receiver.Requests()[2].text, u"b.vml");
}

TEST_F(LogFileSyncTest, AStopDuringAPassEndsItAfterTheFileAtHand)
{
    for (const char* name : {"a.vml", "b.vml", "c.vml"}) {
        WriteSiteLog(m_siteData / name, u"Lake B");
    }
    // The stop comes while the first log is being posted; the pass goes no further.
    m_receiver.onPost = [this] {
        // Request 1 is the site and request 2 the first log, so the stop falls while that log is
        // being posted.
        if (m_receiver.Requests().size() == 2) {
            // The hook runs on the sync's own thread, which cannot wait for its own end; hence the
            // time-out of zero.
            Sync().StopSyncLogFilesThread(std::chrono::milliseconds(0));
        }
    };
    ASSERT_TRUE(Sync().StartSyncLogFilesThread());
    ASSERT_TRUE(m_receiver.WaitFor(2));
    // WaitFor can return before the hook has asked for the stop. Joining the thread first makes
    // the counts below final: one of the three logs is filed.
    Sync().Join();
    EXPECT_EQ(m_receiver.Requests().size(), 2u);
    EXPECT_EQ(FiledLogs(u"Lake B").size(), 1u);
}

} // namespace
