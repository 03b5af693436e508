// The Download command against the test instrument: filing under the site, the My Data requests,
// merging, new data only, the transfer's progress, cancel and failure, and that nothing the user has
// in "Site Data" is lost.

#include "LoggingPanelFixture.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/ControlIds.h"
#include "logfile/CTWLogFile.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ILocationMaster.h"
#include "services/ServiceDates.h"
#include "services/ServiceResultCodes.h"
#include "services/SiteDatabaseUtilities.h"
#include "sitedb/CLocationHeader.h"
#include "support/qt/ModalDialogDriver.h"
#include "support/qt/PickerTyping.h"
#include "ui/logging/CDlgFileTransferProgressDisplay.h"
#include "ui/logging/CDlgPopupDownloadOptions.h"
#include "ui/logging/CDlgWizardLogSetupBase.h"
#include "ui/logging/DownloadFiling.h"
#include "ui/mydata/CDlgMainMyData.h"
#include "ui/mydata/CDlgPopUpSiteList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>

#include <filesystem>
#include <optional>
#include <thread>

namespace {

namespace fs = std::filesystem;

// One row a minute from kStart.
constexpr uint32_t kStart = 1709294400; // 2024-03-01 12:00:00 UTC

// Gives count times 60 seconds apart, starting at from itself: Minutes(kStart, 3) is kStart,
// kStart + 60 and kStart + 120. Minutes(kStart, 5) therefore ends at kStart + 240, and
// Minutes(kStart + 5 * 60, 5) carries the series on without a gap or a repeated row, so the two
// together equal Minutes(kStart, 10). A count of 0 gives an empty list.
std::vector<uint32_t> Minutes(uint32_t from, int count)
{
    std::vector<uint32_t> times;
    for (int i = 0; i < count; ++i) {
        times.push_back(from + 60u * static_cast<uint32_t>(i));
    }
    return times;
}

// Number of the message that asks whether to view the data now. Tests turn it into its text with
// MessageText and compare that with the boxes shown, since a box is recognised by its text.
constexpr uint32_t kViewNowText = 91;

// Notes, when the question whether to view the data is asked, the tree requests posted before it.
class PromptsNotingTreeRequests : public RecordingPromptSink
{
public:
    // Keeps a reference to the tree receiver, so the receiver has to outlive this sink. The sink
    // is passed to nobody: the tests rely on a newly made sink receiving the program's boxes from
    // then on, in place of the fixture's own prompts.
    explicit PromptsNotingTreeRequests(LoggingMainView::TreeReceiver& tree) : m_tree(tree) {}

    int Show(const MessageBoxRequest& request) override
    {
        // The tree requests travel as posted events, so some may still be queued when the question
        // comes. Delivering the events of this one receiver first makes the count cover everything
        // posted before the question; without it a request posted in time would look like one that
        // came too late.
        if (ToQString(request.text) == MessageText(kViewNowText)) {
            QCoreApplication::sendPostedEvents(&m_tree);
            requestsBeforeViewQuestion = m_tree.requests.size();
        }
        return RecordingPromptSink::Show(request);
    }

    // Stays empty until the question is asked. An empty optional equals no number, so a test that
    // compares it with an expected count also fails when the question never came.
    std::optional<size_t> requestsBeforeViewQuestion;

private:
    LoggingMainView::TreeReceiver& m_tree;
};

} // namespace

// Adds to the panel fixture what a download test needs: it runs the command through its two
// dialogs, then looks at the three places a download can leave traces, which are the folders on
// disk, the site store and the requests to the My Data tree. Most tests take a listing of "Site
// Data" first and compare it with one taken after the command.
class LogDownloadTest : public LoggingPanelTest
{
protected:
    fs::path SiteData() const { return WorkingFolder() / "Site Data"; }
    // Lists the regular files directly in the folder, sorted by path. Subfolders are not entered,
    // so files in "Site Data/Archive" do not count as files of "Site Data". The error code form of
    // the iterator turns a folder that does not exist into an empty list instead of an exception,
    // which tests use to say that nothing was filed.
    std::vector<fs::path> FilesIn(const fs::path& folder) const
    {
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }
    // Finds the transfer's own files by their name's beginning, "download", in the program's
    // folder under the runtime folder. Other files there, such as the "log123456" one test puts
    // beside them, are left out. An empty result means that no download is waiting to be filed.
    std::vector<fs::path> DownloadsInTemp() const
    {
        std::vector<fs::path> files;
        for (const fs::path& file : FilesIn(RuntimeFolder() / "velmora")) {
            if (file.filename().string().rfind("download", 0) == 0) {
                files.push_back(file);
            }
        }
        return files;
    }
    // The download's windows on screen, by class, options first.
    static std::vector<std::string> ShownDownloadWindows()
    {
        std::vector<std::string> shown;
        // Two passes over the windows, because Qt promises no order for its top-level widgets. The
        // options dialog is collected first and the progress dialog second, so tests can compare
        // the result with an exact list. A dialog that still exists but is hidden is not counted.
        for (const bool options : {true, false}) {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->isVisible() &&
                    (options ? qobject_cast<CDlgPopupDownloadOptions*>(window) != nullptr
                             : qobject_cast<CDlgFileTransferProgressDisplay*>(window) != nullptr)) {
                    shown.push_back(window->metaObject()->className());
                }
            }
        }
        return shown;
    }
    // Runs the Download command on the log with the mode chosen in the options dialog; the transfer
    // dialog is left to finish by itself unless onTransfer acts on it.
    int Download(uint16_t logNumber, int modeControl,
                 std::function<void(CDlgFileTransferProgressDisplay&)> onTransfer = {})
    {
        // The command works on the selected log, so the selection has to come before anything else
        // here.
        Select(logNumber);
        // Declared outside the options callback so that it outlives it: it is filled in while the
        // options dialog is up but has to act later, when the transfer dialog opens inside the
        // same DownloadSelectedLog call. Without onTransfer it stays null and the transfer runs
        // undisturbed.
        std::unique_ptr<ModalDialogDriver<CDlgFileTransferProgressDisplay>> transferDriver;
        ModalDialogDriver<CDlgPopupDownloadOptions> driver([&](CDlgPopupDownloadOptions& options) {
            FindControl<QRadioButton>(&options, modeControl)->setChecked(true);
            if (onTransfer) {
                transferDriver =
                    std::make_unique<ModalDialogDriver<CDlgFileTransferProgressDisplay>>(onTransfer);
            }
            // Called last in the callback, since accepting the options leads on to the transfer. A
            // transfer driver made after this would come too late for the dialog it should act on.
            options.OnDownloadOptionsOK();
        });
        const int result = panel->DownloadSelectedLog();
        // Delivers what the command posted but no event loop has handled yet, such as the tree
        // requests, so callers can check view.tree straight after this returns.
        QCoreApplication::sendPostedEvents();
        // The command's own result. 0 is what a failed filing gives; 1 is also given when the user
        // left the options dialog without downloading, so a test that needs a filed log must look
        // at the files as well.
        return result;
    }
    // Reads the whole seconds of each data row, in the file's order, by loading the file with the
    // program's own reader. A file that cannot be loaded gives an empty list, which then differs
    // from the expected times and fails the test at the comparison.
    std::vector<uint32_t> RowTimesOf(const fs::path& file)
    {
        TWSystem::CTWLogFile log;
        std::vector<uint32_t> times;
        if (log.Load(CWideString::FromUtf8(file.string()), kLoadFull) != 0) {
            return times;
        }
        for (uint32_t k = 0; k < log.GetDataRowCount(); ++k) {
            CDeviceTime t;
            log.GetDataRowTime(k, t);
            times.push_back(t.GetSeconds());
        }
        return times;
    }
    // The instrument's log gains rows, as a running log would have sampled them.
    void AddRows(uint16_t logNumber, const std::vector<uint32_t>& times)
    {
        // The change is made through host.With, the fixture's way to the instrument's state. The
        // log number has to be one that the instrument holds. The state of the log is left alone,
        // so a stopped log stays stopped and can be downloaded again with its added rows.
        host.With([&](velsim::Instrument& i) {
            velsim::SimLog* log = i.Logs().Find(logNumber);
            for (uint32_t t : times) {
                log->rows.Add(velsim::DeviceTime{t, 0}, {2.5f});
            }
        });
    }
    // The one file in "Site Data" that is not among those given.
    fs::path NewFileBeside(const std::vector<fs::path>& before) const
    {
        // Stays an empty path when there is no new file, which callers can test for. With several
        // new files the test is marked as failed and the last in sorted order is returned.
        fs::path found;
        for (const fs::path& file : FilesIn(SiteData())) {
            if (std::find(before.begin(), before.end(), file) == before.end()) {
                EXPECT_TRUE(found.empty()) << "more than one new file";
                found = file;
            }
        }
        return found;
    }
    // Describes a stopped log (state 14) that carries an id of its own. The id ties downloads of
    // one log together for merging and for new data only. Each call makes a new one, so a second
    // log that should count as the same has to be given the first one's id by hand.
    static velsim::LogDescription LogWithGuid(uint16_t number, const char16_t* name,
                                              std::vector<uint32_t> rows)
    {
        velsim::LogDescription log = Log(number, name, 14, std::move(rows));
        log.logGuid = velsim::NewGuid();
        return log;
    }
    void PutSetting(const char16_t* name, uint32_t value)
    {
        PutDword(HKEY_CURRENT_USER, u"Software\\Tarnix\\Velmora\\SystemSettings", name, value);
        // The system settings are cached, so a value written to the registry alone might not be
        // seen by code that has read them before. Dropping the cache makes the next read take the
        // new value.
        ResetSystemSettingsCache();
    }
    // Compares the whole text of each box. The sink is a parameter because a test that sets up its
    // own sink finds the boxes there and not in the fixture's prompts.
    static bool ShowedText(const RecordingPromptSink& sink, const QString& text)
    {
        return std::any_of(sink.Boxes().begin(), sink.Boxes().end(),
                           [&](const MessageBoxRequest& box) { return ToQString(box.text) == text; });
    }
    // Downloads the log, whose site the site store lacks: the site is made, the dashboard's site list
    // refilled, the site's and then the file's tree request posted, and only then is 91 asked.
    void ExpectTheSiteMadeAndTheFileFiledUnderIt(uint16_t logNumber, const QString& siteName)
    {
        // Set up before the command so that it is in place when the question comes. The listing,
        // the emptied requests and the refill count that follow are the state before the download;
        // all later checks are differences from them.
        PromptsNotingTreeRequests boxes(view.tree);
        const std::vector<fs::path> before = FilesIn(SiteData());
        view.tree.requests.clear();
        const int refills = view.dashboardRefills;

        // A failed assertion in a helper leaves the helper but not the test that called it. Both
        // callers have this as their last step, so nothing runs on with a download that did not
        // happen.
        ASSERT_EQ(Download(logNumber, CDlgPopupDownloadOptions::kAllData), 1);

        const QString fileName = QString::fromStdString(NewFileBeside(before).filename().string());
        struct Request
        {
            uint32_t action, parentKind;
            QString parentName;
            uint32_t itemKind;
            QString item;
        };
        // The order is part of what is checked. The file's request names its site as the parent,
        // so the site has to be in the tree before it. Kind 7 is the site, as item of the first
        // request and as parent of the second, and kind 9 is the log file.
        const std::vector<Request> expected = {{5, 5, QStringLiteral("Site Data"), 7, siteName},
                                               {1, 7, siteName, 9, fileName}};
        // Stops here on a wrong number of requests, because the loop below indexes the received
        // list by the expected one.
        ASSERT_EQ(view.tree.requests.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const MyDataTreeRefreshRequest_s& posted = view.tree.requests[i];
            EXPECT_EQ(posted.actionCode, expected[i].action) << i;
            EXPECT_EQ(posted.parentKind, expected[i].parentKind) << i;
            EXPECT_EQ(ToQString(posted.parentName), expected[i].parentName) << i;
            EXPECT_EQ(posted.itemKind, expected[i].itemKind) << i;
            EXPECT_EQ(ToQString(posted.itemText), expected[i].item) << i;
            EXPECT_EQ(ToQString(posted.itemKey), expected[i].item) << i;
        }
        // Both requests must have been posted when the question was asked, so the noted count has
        // to be 2: a count of 1 would mean that the user could answer Yes while the file is still
        // missing from the tree.
        EXPECT_EQ(boxes.requestsBeforeViewQuestion, expected.size());
        EXPECT_EQ(view.dashboardRefills, refills + 1);
        EXPECT_FALSE(ShowedText(boxes, QStringLiteral("Error creating new site after download")));
        CLocation site;
        ASSERT_EQ(GetLocationMasterInterface()->GetSite(ToWideString(siteName), site), 0);
        // Exactly one file: a site that was made again starts without the entries of the deleted
        // one.
        ASSERT_EQ(site.logFiles.size(), 1u);
        EXPECT_EQ(ToQString(site.logFiles[0]->fileName), fileName);
    }
    // A My Data panel that the download's requests reach, built from the site store as it is now.
    CDlgMainMyData& OpenMyData()
    {
        // The tree is built from the store at this moment, and later changes come to it through
        // view.myDataPanel. A test that wants to see the download's requests at work therefore
        // opens the panel before it downloads. Calling this again replaces the earlier panel.
        myData = std::make_unique<CDlgMainMyData>(services, settings, *GetLocationMasterInterface());
        EXPECT_EQ(myData->RebuildDataTree(true), 1);
        view.myDataPanel = myData.get();
        return *myData;
    }
    // The log files the My Data tree shows under the site.
    std::vector<std::string> TreeLogFilesOf(const QString& siteName) const
    {
        // Needs OpenMyData first. A site that is not in the tree gives an empty list, since the
        // loop's condition tests the pointer before each step. The names come in the tree's order,
        // while FileNamesIn sorts, so the two can be compared directly when there is one file.
        std::vector<std::string> names;
        QTreeWidgetItem* site = myData->FindItemByLabel(siteName, kNodeSite, myData->RootItem());
        for (int i = 0; site && i < site->childCount(); ++i) {
            const MyDataTreeItem_s* record = ItemRecord(site->child(i));
            if (record && record->kind == kNodeLogFile) {
                names.push_back(site->child(i)->text(0).toStdString());
            }
        }
        return names;
    }
    std::vector<std::string> FileNamesIn(const fs::path& folder) const
    {
        std::vector<std::string> names;
        for (const fs::path& file : FilesIn(folder)) {
            names.push_back(file.filename().string());
        }
        return names;
    }

    // Owned by the fixture because view.myDataPanel holds a plain pointer to it, which has to stay
    // valid after OpenMyData returns. As a member of the derived class it is destroyed before the
    // base fixture's members.
    std::unique_ptr<CDlgMainMyData> myData;
};

TEST_F(LogDownloadTest, AStoppedLogWithoutSiteIsFiledUnderDefaultSite)
{
    velsim::LogDescription log = Log(1, u"Well7", 14, Minutes(kStart, 5));
    // A log without a site name is what sends the download to the default site.
    log.site = u"";
    ShowPanelWith({log});
    fs::create_directories(SiteData());
    // A file of the user's that has nothing to do with the download. Its bytes are compared
    // afterwards to show that filing neither changed nor removed it.
    WriteBytes(SiteData() / "mine.vml", {1, 2, 3});

    EXPECT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 1);

    const std::vector<fs::path> files = FilesIn(SiteData());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(FileBytes(SiteData() / "mine.vml"), (std::vector<uint8_t>{1, 2, 3}));
    // The listing is sorted by name, and which of the two comes first depends on the download's
    // name, so the filed one is picked as the one that is not "mine.vml".
    const fs::path filed = files[0].filename() == "mine.vml" ? files[1] : files[0];
    EXPECT_EQ(filed.filename().string().rfind("Well7_", 0), 0u);
    EXPECT_EQ(RowTimesOf(filed), Minutes(kStart, 5));
    EXPECT_TRUE(DownloadsInTemp().empty());

    CLocation site;
    ASSERT_EQ(GetLocationMasterInterface()->GetSite(u"Default Site", site), 0);
    ASSERT_EQ(site.logFiles.size(), 1u);
    EXPECT_EQ(site.logFiles[0]->fileName.ToUtf8(), filed.filename().string());

    // A site store of its own starts with "Default Site": it is not made again, only the file's request.
    EXPECT_FALSE(ShowedText(prompts, QStringLiteral("Error creating new site after download")));
    EXPECT_EQ(view.dashboardRefills, 0);
    // One request and no refill of the dashboard's list: these two belong to a site that had to be
    // made. Compare ExpectTheSiteMadeAndTheFileFiledUnderIt, where the missing site gives two
    // requests and one refill.
    ASSERT_EQ(view.tree.requests.size(), 1u);
    const MyDataTreeRefreshRequest_s& fileRequest = view.tree.requests.back();
    EXPECT_EQ(fileRequest.actionCode, 1u);
    EXPECT_EQ(fileRequest.parentKind, 7u);
    EXPECT_EQ(fileRequest.parentName, u"Default Site");
    EXPECT_EQ(fileRequest.itemKind, 9u);
    EXPECT_EQ(fileRequest.itemText.ToUtf8(), filed.filename().string());
    EXPECT_EQ(fileRequest.itemKey, fileRequest.itemText);
    EXPECT_TRUE(ShowedMessage(91));
}

TEST_F(LogDownloadTest, WithTheSiteDatabaseKeptDamagedTheFiledDownloadIsToldWithTheDamageAndItsCopy)
{
    ShowPanelWith({Log(1, u"Well7", 14, Minutes(kStart, 5))});
    const fs::path database = WorkingFolder() / "Configuration" / "Locations.dat";
    fs::create_directories(database.parent_path());
    // Bytes that the site store cannot read as a database. They are written after the panel is
    // shown and before the download, so the filing is what meets the damage.
    WriteBytes(database, {0x05, 0x00, 0xFF});

    // The result is still 1: the log itself reached "Site Data", and the failure to enter it under
    // its site is told in a box and does not turn the download into a failed one.
    EXPECT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 1);

    ASSERT_EQ(FilesIn(SiteData()).size(), 1u);
    // The damaged file must keep its exact bytes. If the store saved over it with an empty or new
    // list, the user's sites could not be recovered from it.
    EXPECT_EQ(FileBytes(database), (std::vector<uint8_t>{0x05, 0x00, 0xFF}));
    EXPECT_FALSE(ShowedText(prompts, QStringLiteral("Error creating new site after download")));
    EXPECT_TRUE(ShowedText(
        prompts,
        QStringLiteral("The download is filed in \"Site Data\", but not under its site \"North field\".\n"
                       "The site database \"%1\" is damaged and is left as it is, so no site can be "
                       "added or changed. A copy of it is kept as \"%1.damaged\". The help says how to "
                       "get the sites back.")
            .arg(QString::fromStdString(database.string()))))
        << BoxTexts().back().toStdString();
    EXPECT_TRUE(ShowedMessage(91));
}

// After the one box that named the damaged database and its copy, the later reads of the site list say
// nothing more: My Data's tree, the site list pop-up and the log wizard's site page.
TEST_F(LogDownloadTest, AfterTheDamagedDatabaseWasToldTheLaterReadsOfTheSiteListSayNothingMore)
{
    ShowPanelWith({Log(1, u"Well7", 14, Minutes(kStart, 5))});
    const fs::path database = WorkingFolder() / "Configuration" / "Locations.dat";
    fs::create_directories(database.parent_path());
    WriteBytes(database, {0x05, 0x00, 0xFF});
    const size_t before = prompts.Boxes().size();
    std::vector<CWideString> names;
    // The first read of the damaged database reports it, and yet returns 0 with an empty list. The
    // count taken just before shows that this read brought exactly one box, which every later read
    // is measured against.
    EXPECT_EQ(GetSiteNames(CWideString(), names), 0);
    ASSERT_EQ(prompts.Boxes().size(), before + 1);
    EXPECT_EQ(BoxTexts().back(),
              QStringLiteral("The site database \"%1\" cannot be read whole and is left as it "
                             "is. A copy of it is kept as \"%1.damaged\".")
                  .arg(QString::fromStdString(database.string())));

    struct Read
    {
        const char* what;
        std::function<void()> read;
    };
    // Each entry reads the site list by a different way through the program. Building the window
    // is enough for the last three, so none of them is shown.
    const Read reads[] = {
        {"My Data's site names",
         [] {
             std::vector<CWideString> again;
             EXPECT_EQ(GetSiteNames(CWideString(), again), 0);
             EXPECT_TRUE(again.empty());
         }},
        {"My Data's tree", [this] { OpenMyData(); }},
        {"the site list pop-up",
         [this] {
             CDlgPopUpSiteList list(services, *GetLocationMasterInterface(), CDlgPopUpSiteList::kModeManage,
                                    QString());
             EXPECT_EQ(list.List()->GetItemCount(), 0);
         }},
        {"the log wizard's site page",
         [this] {
             CDlgWizardLogSetupBase wizard(services, settings, CDlgWizardLogSetupBase::kNewLog, panel.get(),
                                           [] { return SYSTEMTIME{}; });
         }},
    };
    for (const Read& r : reads) {
        r.read();
        // Checked after each read and not once at the end, so that a second box is blamed on the
        // read that caused it. The expected count stays at before + 1, the one box of the first
        // read.
        EXPECT_EQ(prompts.Boxes().size(), before + 1) << r.what << ": " << BoxTexts().back().toStdString();
    }
    EXPECT_EQ(FileBytes(database), (std::vector<uint8_t>{0x05, 0x00, 0xFF}));
}

// "View the data now?" answered Yes shows the log in My Data; while the site database is kept damaged
// My Data has no site to show it under, and the box says where the log is filed instead.
TEST_F(LogDownloadTest, ViewTheDataNowShowsTheLogInMyDataOrWithTheDatabaseDamagedWhereItIsFiled)
{
    const fs::path database = WorkingFolder() / "Configuration" / "Locations.dat";
    const QString notShown = QStringLiteral("My Data cannot show the log while the site database is damaged. "
                                            "The log is filed as \"%1\".");
    // The undamaged pass has to come first, because the bytes written in the second pass stay in
    // the working folder.
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged);
        if (damaged) {
            WriteBytes(database, {0x05, 0x00, 0xFF});
        }
        ShowPanelWith({Log(1, u"Well7", 14, Minutes(kStart, 5))});
        view.shownInMyData.clear();
        // A sink for this pass alone that answers Yes, so its last box is the last of this
        // download and not one from the pass before.
        RecordingPromptSink yes(kMessageBoxIdYes);
        const std::vector<fs::path> before = FilesIn(SiteData());

        ASSERT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 1);

        const fs::path filed = NewFileBeside(before);
        ASSERT_FALSE(filed.empty());
        const QString text = ToQString(yes.Boxes().back().text);
        // With the database damaged the last box is the one that gives the file's path, and
        // nothing is opened in My Data. Otherwise the last box is the question itself, and the Yes
        // opens the log under its site by file name.
        if (damaged) {
            EXPECT_TRUE(view.shownInMyData.empty());
            EXPECT_EQ(text, notShown.arg(QString::fromStdString(filed.string())));
        } else {
            ASSERT_EQ(view.shownInMyData.size(), 1u);
            EXPECT_EQ(view.shownInMyData[0].first, QStringLiteral("North field"));
            EXPECT_EQ(view.shownInMyData[0].second, QString::fromStdString(filed.filename().string()));
            EXPECT_EQ(text, MessageText(kViewNowText));
        }
        // Ends the connection so that the next pass's ShowPanelWith starts with a new one.
        services.Disconnect();
    }
}

TEST_F(LogDownloadTest, ALogWithoutSiteMakesTheMissingDefaultSiteAndTellsTheTreeBeforeAskingToView)
{
    velsim::LogDescription log = Log(1, u"Well7", 14, Minutes(kStart, 5));
    log.site = u"";
    ShowPanelWith({log});
    // With another site kept the store does not bring "Default Site" back by itself.
    AddWellFieldSite();
    ASSERT_EQ(GetLocationMasterInterface()->DeleteSite(kDefaultSiteName, 0), 0);

    ExpectTheSiteMadeAndTheFileFiledUnderIt(1, QStringLiteral("Default Site"));
}

TEST_F(LogDownloadTest, ASiteJustDeletedInMyDataIsMadeAgainByTheNextDownload)
{
    // With appending off the second download is filed as a file of its own, so the helper finds
    // one new file beside what is there.
    PutSetting(u"AppendLogFiles", 0);
    ShowPanelWith({Log(1, u"Well7", 14, Minutes(kStart, 5))});
    ASSERT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 1);
    // The site's file goes to the trash of this test's own data folder.
    fs::create_directories(m_temp.Path() / "data" / "Trash" / "files");
    ASSERT_EQ(DeleteSiteWithFiles(services, u"North field"), 1);
    CLocation gone;
    // Confirms that the site is gone from the store before the second download. If it were still
    // there, the download would have no site to make and the helper would be checking the wrong
    // case.
    ASSERT_NE(GetLocationMasterInterface()->GetSite(u"North field", gone), 0);

    ExpectTheSiteMadeAndTheFileFiledUnderIt(1, QStringLiteral("North field"));
}

TEST_F(LogDownloadTest, ALogNameWithAPathStaysInSiteData)
{
    // Joined to "Site Data" as it stands, "../x" would name a file in the working folder, one
    // level up. The last check looks there, and the one before it makes sure the log was filed all
    // the same.
    ShowPanelWith({Log(1, u"../x", 14, Minutes(kStart, 2))});
    ASSERT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 1);
    EXPECT_EQ(FilesIn(SiteData()).size(), 1u);
    EXPECT_TRUE(FilesIn(WorkingFolder()).empty());
}

TEST_F(LogDownloadTest, AStoredIntervalIsClampedIntoTheLog)
{
    struct Case
    {
        uint32_t start, end, expectedStart, expectedEnd;
    };
    const uint32_t logStart = 1000, logStop = 2000;
    // The start is settled first and the end is then measured against it. A start before 1000 or
    // after 2000 becomes the log's start: 500 and 2500 both give 1000. An end after 2000, or not
    // later than the start, becomes the log's stop: with a start of 1200, the ends 500, 2500 and
    // 1200 all give 2000, so the interval is never empty in these cases.
    for (const Case& c :
         {Case{500, 1500, 1000, 1500}, Case{2500, 1500, 1000, 1500}, Case{1200, 500, 1200, 2000},
          Case{1200, 2500, 1200, 2000}, Case{1200, 1200, 1200, 2000}}) {
        CDeviceTime start(c.start, 0), end(c.end, 0);
        CDlgPopupDownloadOptions::ClampToLog(start, end, CDeviceTime(logStart, 0), CDeviceTime(logStop, 0));
        EXPECT_EQ(start.GetSeconds(), c.expectedStart) << c.start << " " << c.end;
        EXPECT_EQ(end.GetSeconds(), c.expectedEnd) << c.start << " " << c.end;
    }
}

TEST_F(LogDownloadTest, TheIntervalsDayAndHourAreTypedIntoItsPickers)
{
    ShowPanelWith({Log(1, u"Short", 14, Minutes(kStart, 3))});
    Select(1);
    ModalDialogDriver<CDlgPopupDownloadOptions> driver([&](CDlgPopupDownloadOptions& options) {
        FindControl<QRadioButton>(&options, CDlgPopupDownloadOptions::kInterval)->setChecked(true);
        auto* endDate = FindControl<QDateTimeEdit>(&options, CDlgPopupDownloadOptions::kEndDate);
        auto* endTime = FindControl<QDateTimeEdit>(&options, CDlgPopupDownloadOptions::kEndTime);
        // Known starting values, so that typing into one section can be told from a change to the
        // others: the day goes from 1 to 17 while March 2026 stays, and the hour from 9 to 14
        // while the 15 minutes stay.
        endDate->setDate(QDate(2026, 3, 1));
        endTime->setTime(QTime(9, 15));
        ClickFieldAndType(endDate, QDateTimeEdit::DaySection, "17");
        ClickFieldAndType(endTime, QDateTimeEdit::HourSection, "14");
        EXPECT_EQ(endDate->date(), QDate(2026, 3, 17));
        EXPECT_EQ(endTime->time(), QTime(14, 15));
        options.reject();
    });
    EXPECT_EQ(panel->DownloadSelectedLog(), 1);
    // The checks on the pickers sit in the driver's callback. If the dialog had not come up they
    // would not have run and the test would pass without testing anything, so this makes sure that
    // it did.
    EXPECT_TRUE(driver.Acted());
}

TEST_F(LogDownloadTest, AnIntervalWhoseEndIsItsStartIsRefusedWithMessage100)
{
    ShowPanelWith({Log(1, u"Short", 14, Minutes(kStart, 3))});
    Select(1);
    ModalDialogDriver<CDlgPopupDownloadOptions> driver([&](CDlgPopupDownloadOptions& options) {
        FindControl<QRadioButton>(&options, CDlgPopupDownloadOptions::kInterval)->setChecked(true);
        auto* endDate = FindControl<QDateTimeEdit>(&options, CDlgPopupDownloadOptions::kEndDate);
        auto* endTime = FindControl<QDateTimeEdit>(&options, CDlgPopupDownloadOptions::kEndTime);
        // The end is copied from the start pickers, date and time alike, which makes an interval
        // of no length.
        endDate->setDate(FindControl<QDateTimeEdit>(&options, CDlgPopupDownloadOptions::kStartDate)->date());
        endTime->setTime(FindControl<QDateTimeEdit>(&options, CDlgPopupDownloadOptions::kStartTime)->time());
        options.OnDownloadOptionsOK();
        // A refused interval leaves the dialog open so that the user can correct it. The reject
        // after this is needed to close it, as DownloadSelectedLog does not return while the
        // dialog is up.
        EXPECT_TRUE(options.isVisible());
        options.reject();
    });
    EXPECT_EQ(panel->DownloadSelectedLog(), 1);
    EXPECT_TRUE(ShowedMessage(100));
    EXPECT_TRUE(FilesIn(SiteData()).empty());
}

TEST_F(LogDownloadTest, ASlowTransferShowsItsProgressAndCancelAnsweredYesFilesNothing)
{
    // 3000 rows make the data stage long enough to be caught under way; the logs of a few rows in
    // other tests would be through too quickly.
    ShowPanelWith({Log(1, u"Slow", 14, Minutes(kStart, 3000))});
    fs::create_directories(SiteData());
    WriteBytes(SiteData() / "mine.vml", {7});
    velsim::FaultRule rule;
    std::string error;
    ASSERT_TRUE(velsim::FaultPlan::Parse("delay:150", rule, error)) << error;
    QString progressText;
    int answer = 0;
    Download(1, CDlgPopupDownloadOptions::kAllData, [&](CDlgFileTransferProgressDisplay& transfer) {
        // Added once the transfer dialog is up, so that connecting, listing and choosing the
        // options are not slowed as well.
        host.Faults().Add(rule);
        // Waits for the data stage, ticking as the timer would.
        auto* text = FindControl<QLabel>(&transfer, CDlgFileTransferProgressDisplay::kTransferText);
        // The callback keeps the user-interface thread busy, so the progress text moves on with
        // the ticks made by hand here. Each round waits for one more frame on the line, for at
        // most 5 seconds, and the loop gives up after 600 rounds or when the dialog closes, so a
        // data stage that never comes fails the test instead of hanging it.
        for (int i = 0; i < 600 && transfer.isVisible() && !text->text().startsWith("Transferring log data.");
             ++i) {
            host.WaitForFrames(host.Frames() + 1, std::chrono::seconds(5));
            transfer.OnTransferTimer();
        }
        progressText = text->text();
        // The answer is queued before reject, because reject asks its question at once and takes
        // the answer inside the call. No must leave the transfer running, which is why the dialog
        // is still visible before the second try with Yes.
        prompts.QueueAnswers({kMessageBoxIdNo});
        transfer.reject();
        EXPECT_TRUE(transfer.isVisible());
        prompts.QueueAnswers({kMessageBoxIdYes});
        transfer.reject();
        answer = transfer.result();
    });
    // The numbers of bytes depend on timing, so just their form is fixed. The anchors at both ends
    // rule out extra text around the two lines.
    EXPECT_TRUE(QRegularExpression("^Transferring log data\\.\nTransferred \\d+ bytes of \\d+ total$")
                    .match(progressText)
                    .hasMatch())
        << progressText.toStdString();
    EXPECT_EQ(answer, QDialog::Rejected);
    EXPECT_TRUE(ShowedMessage(1345));
    // The user's own file is the one file left, with its byte unchanged: a cancelled download
    // leaves neither a filed log nor part of one.
    EXPECT_EQ(FilesIn(SiteData()), std::vector<fs::path>{SiteData() / "mine.vml"});
    EXPECT_EQ(FileBytes(SiteData() / "mine.vml"), std::vector<uint8_t>{7});
    EXPECT_TRUE(DownloadsInTemp().empty());
    EXPECT_FALSE(ShowedMessage(91));
}

TEST_F(LogDownloadTest, ADownloadUnderWayKeepsNoFileInThePrivateFolderThatAKillWouldLeave)
{
    ShowPanelWith({Log(1, u"Slow", 14, Minutes(kStart, 3000))});
    velsim::FaultRule rule;
    std::string error;
    ASSERT_TRUE(velsim::FaultPlan::Parse("delay:150", rule, error)) << error;
    bool checked = false;
    Download(1, CDlgPopupDownloadOptions::kAllData, [&](CDlgFileTransferProgressDisplay& transfer) {
        // Together with the check during the data stage this shows that the download has no named
        // file in the private folder until it is complete. Otherwise a program killed half way
        // would leave a part that the next start would take for a whole download and try to file.
        EXPECT_TRUE(DownloadsInTemp().empty()); // before the transfer starts
        host.Faults().Add(rule);
        auto* text = FindControl<QLabel>(&transfer, CDlgFileTransferProgressDisplay::kTransferText);
        for (int i = 0; i < 600 && transfer.isVisible() && !text->text().startsWith("Transferring log data.");
             ++i) {
            host.WaitForFrames(host.Frames() + 1, std::chrono::seconds(5));
            transfer.OnTransferTimer();
        }
        EXPECT_TRUE(DownloadsInTemp().empty()); // while the data comes
        // Set after the checks in the callback, so the test cannot pass when the transfer dialog
        // never came up and nothing was checked.
        checked = true;
        prompts.QueueAnswers({kMessageBoxIdYes});
        transfer.reject();
    });
    EXPECT_TRUE(checked);
    EXPECT_TRUE(DownloadsInTemp().empty());
}

TEST_F(LogDownloadTest, TheCancelButtonAsksAsEscapeDoesAndYesFilesNothing)
{
    ShowPanelWith({Log(1, u"Short", 14, Minutes(kStart, 5))});
    int answer = 0;
    Download(1, CDlgPopupDownloadOptions::kAllData, [&](CDlgFileTransferProgressDisplay& transfer) {
        auto* cancel = FindControl<QAbstractButton>(&transfer, kIdCancel);
        // A failed assertion here leaves the callback and not the test. The transfer would then
        // run to its end and be accepted, which the check of the answer below reports as well.
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(cancel->isVisibleTo(&transfer));
        prompts.QueueAnswers({kMessageBoxIdNo});
        cancel->click();
        EXPECT_TRUE(transfer.isVisible());
        prompts.QueueAnswers({kMessageBoxIdYes});
        cancel->click();
        answer = transfer.result();
    });
    EXPECT_EQ(answer, QDialog::Rejected);
    // Two boxes with the cancel question: one for the click answered No and one for the click
    // answered Yes. Fewer would mean that a click on the button closed the dialog or was ignored
    // without asking.
    EXPECT_EQ(std::count_if(prompts.Boxes().begin(), prompts.Boxes().end(),
                            [](const MessageBoxRequest& box) { return ToQString(box.text) == MessageText(1345); }),
              2);
    EXPECT_TRUE(FilesIn(SiteData()).empty());
    EXPECT_TRUE(DownloadsInTemp().empty());
}

TEST_F(LogDownloadTest, TheDownloadButtonShowsItsOptionsWithTheNormalCursor)
{
    ShowPanelWith({Log(1, u"Short", 14, Minutes(kStart, 5))});
    Select(1);
    // Empty until the dialog has been seen, so the comparison with false also fails when the
    // options never opened.
    std::optional<bool> busy;
    ModalDialogDriver<CDlgPopupDownloadOptions> driver([&](CDlgPopupDownloadOptions& options) {
        busy = QApplication::overrideCursor() != nullptr;
        options.reject();
    });
    // A click on a disabled button does nothing, so the button's state is checked first. The
    // button is clicked, and the Download helper not used, because this test is about the cursor
    // around the button's command and not about DownloadSelectedLog alone.
    ASSERT_TRUE(page->Button(CDlgControlPanelLogging::kDownloadButton)->isEnabled());
    page->Button(CDlgControlPanelLogging::kDownloadButton)->click();
    EXPECT_EQ(busy, false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Notes for each box whether the busy cursor was over the program when it was asked.
class PromptsNotingTheCursor : public RecordingPromptSink
{
public:
    using RecordingPromptSink::RecordingPromptSink;
    int Show(const MessageBoxRequest& request) override
    {
        // Qt gives a null override cursor when none is set. It is looked at before the base class
        // answers, while the program is still in the state in which it asked.
        busyOverBox.push_back(QApplication::overrideCursor() != nullptr);
        return RecordingPromptSink::Show(request);
    }
    std::vector<bool> busyOverBox;
};

TEST_F(LogDownloadTest, TheTransferAndTheQuestionAfterItShowTheNormalCursor)
{
    ShowPanelWith({Log(1, u"Short", 14, Minutes(kStart, 5))});
    Select(1);
    PromptsNotingTheCursor boxes(kMessageBoxIdNo);
    std::optional<bool> busyOverTransfer;
    // This driver looks at the cursor and leaves the dialog alone, so the transfer finishes by
    // itself. Both drivers are made before the click, since the click does not return until the
    // options, the transfer and the boxes are done.
    ModalDialogDriver<CDlgFileTransferProgressDisplay> transferDriver([&](CDlgFileTransferProgressDisplay&) {
        busyOverTransfer = QApplication::overrideCursor() != nullptr;
    });
    ModalDialogDriver<CDlgPopupDownloadOptions> optionsDriver([&](CDlgPopupDownloadOptions& options) {
        FindControl<QRadioButton>(&options, CDlgPopupDownloadOptions::kAllData)->setChecked(true);
        options.OnDownloadOptionsOK();
    });
    page->Button(CDlgControlPanelLogging::kDownloadButton)->click();
    EXPECT_EQ(busyOverTransfer, false);
    ASSERT_TRUE(ShowedText(boxes, MessageText(kViewNowText)));
    // Compares with a list of the same length filled with false, so every box of this download is
    // checked, whichever boxes there were. The check before it makes sure that the list is not
    // empty.
    EXPECT_EQ(boxes.busyOverBox, std::vector<bool>(boxes.Boxes().size(), false));
    EXPECT_EQ(FilesIn(SiteData()).size(), 1u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(LogDownloadTest, ACancelAfterTheTransferEndedFilesTheDownload)
{
    ShowPanelWith({Log(1, u"Ended", 14, Minutes(kStart, 5))});
    int answer = 0;
    const int result = Download(1, CDlgPopupDownloadOptions::kAllData, [&](CDlgFileTransferProgressDisplay& transfer) {
        // The transfer ends before the timer's next tick has seen it.
        for (int i = 0; i < 500 && transfer.GetResultCode() == 0x80004005; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(transfer.GetResultCode(), 0u);
        prompts.QueueAnswers({kMessageBoxIdYes});
        FindControl<QAbstractButton>(&transfer, kIdCancel)->click();
        answer = transfer.result();
    });
    EXPECT_EQ(result, 1);
    // The transfer had succeeded before the click, so the cancel ends the dialog as accepted and
    // the log is filed like that of any finished download.
    EXPECT_EQ(answer, QDialog::Accepted);
    EXPECT_EQ(FilesIn(SiteData()).size(), 1u);
    EXPECT_TRUE(ShowedMessage(91));
}

// The transfer ends while the cancel question is up and the timer ticks then, as it does in the
// question's own event loop; the question is answered Yes afterwards.
class PromptsEndingTheTransferAtTheCancelQuestion : public RecordingPromptSink
{
public:
    int Show(const MessageBoxRequest& request) override
    {
        if (transfer && ToQString(request.text) == MessageText(1345)) {
            // Waits up to 5 seconds for the worker's result, while the dialog that asked is still
            // inside its cancel handling. The tick that follows then finds a finished transfer at
            // the very moment when the question is open.
            for (int i = 0; i < 500 && transfer->GetResultCode() == 0x80004005; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // The worker sets its done flag right after the result.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            transfer->OnTransferTimer();
            // Called for its record of the box; its answer is dropped, and Yes is returned
            // whatever the base class would have said.
            RecordingPromptSink::Show(request);
            return kMessageBoxIdYes;
        }
        return RecordingPromptSink::Show(request);
    }
    // Null except during the cancel click, so boxes at other times go straight to the base class.
    // The test clears it again because the dialog is gone once the download has returned, while
    // this sink goes on receiving boxes.
    CDlgFileTransferProgressDisplay* transfer = nullptr;
};

TEST_F(LogDownloadTest, ATransferThatEndsWhileTheCancelQuestionIsUpIsFinishedOnceWithOneBox)
{
    ShowPanelWith({Log(1, u"Ended", 14, Minutes(kStart, 5))});
    PromptsEndingTheTransferAtTheCancelQuestion boxes;
    int answer = 0;
    const int result =
        Download(1, CDlgPopupDownloadOptions::kAllData, [&](CDlgFileTransferProgressDisplay& transfer) {
            boxes.transfer = &transfer;
            // Takes the code from the dialog's finished signal, so the test sees how the dialog
            // ended even if that happens inside the click.
            QObject::connect(&transfer, &QDialog::finished, [&](int code) { answer = code; });
            FindControl<QAbstractButton>(&transfer, kIdCancel)->click();
            boxes.transfer = nullptr;
        });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(answer, QDialog::Accepted);
    // The tick during the question and the Yes after it could each finish the transfer. Exactly
    // one "Download Complete" and one question to view the data show that a single one of them
    // did. The elapsed time differs from run to run, so just the beginning of the text is
    // compared.
    EXPECT_EQ(std::count_if(boxes.Boxes().begin(), boxes.Boxes().end(),
                            [](const MessageBoxRequest& box) {
                                return ToQString(box.text).startsWith(
                                    "Download Complete - Total Elapsed Time: ");
                            }),
              1);
    EXPECT_EQ(std::count_if(boxes.Boxes().begin(), boxes.Boxes().end(),
                            [](const MessageBoxRequest& box) {
                                return ToQString(box.text) == MessageText(kViewNowText);
                            }),
              1);
    EXPECT_EQ(FilesIn(SiteData()).size(), 1u);
    EXPECT_TRUE(DownloadsInTemp().empty());
}

// Notes, when "Download Complete" is shown, what is filed: a kill or power cut at that box keeps this.
class PromptsNotingWhatIsFiledAtDownloadComplete : public RecordingPromptSink
{
public:
    explicit PromptsNotingWhatIsFiledAtDownloadComplete(std::function<void()> note) : m_note(std::move(note))
    {
    }
    int Show(const MessageBoxRequest& request) override
    {
        if (ToQString(request.text).startsWith("Download Complete - Total Elapsed Time: ")) {
            // Runs before the base class answers the box, so the callback sees the disk and the
            // site store as they are while the user would still be looking at it.
            m_note();
        }
        return RecordingPromptSink::Show(request);
    }

private:
    std::function<void()> m_note;
};

TEST_F(LogDownloadTest, TheDownloadIsFiledUnderItsSiteBeforeDownloadCompleteIsShown)
{
    PutSetting(u"AppendLogFiles", 0);
    ShowPanelWith({Log(1, u"Well7", 14, Minutes(kStart, 5))});
    // Each stays empty unless the box came, and the site's count also when the site was not in the
    // store by then. The comparisons below fail in both cases, so no separate flag is needed.
    std::optional<size_t> filesAtBox, downloadsAtBox, siteFilesAtBox;
    PromptsNotingWhatIsFiledAtDownloadComplete boxes([&] {
        filesAtBox = FilesIn(SiteData()).size();
        downloadsAtBox = DownloadsInTemp().size();
        CLocation site;
        if (GetLocationMasterInterface()->GetSite(u"North field", site) == 0) {
            siteFilesAtBox = site.logFiles.size();
        }
    });

    ASSERT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 1);

    EXPECT_EQ(filesAtBox, 1u);
    EXPECT_EQ(downloadsAtBox, 0u);
    EXPECT_EQ(siteFilesAtBox, 1u);
    ASSERT_TRUE(ShowedText(boxes, MessageText(kViewNowText)));
    EXPECT_EQ(FilesIn(SiteData()).size(), 1u);
}

TEST_F(LogDownloadTest, DownloadCompleteStandsAloneWithTheOptionsAndProgressWindowsGone)
{
    ShowPanelWith({Log(1, u"Well7", 14, Minutes(kStart, 5))});
    std::vector<std::string> shownAtBox;
    bool noted = false;
    PromptsNotingWhatIsFiledAtDownloadComplete boxes([&] {
        // The list of windows is expected to be empty, which it would also be if the box never
        // came. The flag tells the two apart.
        noted = true;
        shownAtBox = ShownDownloadWindows();
    });
    ASSERT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 1);
    EXPECT_TRUE(noted);
    EXPECT_TRUE(shownAtBox.empty()) << shownAtBox.front();
    // The download itself ends as before: filed, and the question to view it.
    EXPECT_EQ(FilesIn(SiteData()).size(), 1u);
    EXPECT_TRUE(ShowedText(boxes, MessageText(kViewNowText)));
}

TEST_F(LogDownloadTest, AFilingThatFailsEndsTheTransferWithMessage90AndNoDownloadComplete)
{
    ShowPanelWith({Log(1, u"Well7", 14, Minutes(kStart, 5))});
    // A file in the place of "Site Data": nothing can be copied into it.
    WriteBytes(SiteData(), {1});
    EXPECT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 0);
    EXPECT_TRUE(ShowedMessage(90));
    EXPECT_FALSE(ShowedMessage(91));
    EXPECT_FALSE(
        std::any_of(prompts.Boxes().begin(), prompts.Boxes().end(), [](const MessageBoxRequest& box) {
            return ToQString(box.text).startsWith("Download Complete");
        }));
    // A filing that failed does not leave the transfer's file in the private folder either.
    EXPECT_TRUE(DownloadsInTemp().empty());
}

TEST_F(LogDownloadTest, ADownloadThatTheProgramsEndLeftUnfiledIsFiledAtTheNextStartAndSaidSo)
{
    PutSetting(u"AppendLogFiles", 0);
    ShowPanelWith({Log(1, u"Well7", 14, Minutes(kStart, 5))});
    // A transfer that completed but whose filing never ran, as when the program ended right after it.
    {
        // Runs the transfer dialog on its own, without the panel, which is what would have filed
        // its result. The completed download then lies in the private folder under its temporary
        // name, as the check after this block confirms.
        CDlgFileTransferProgressDisplay transfer(services);
        transfer.SetTransfer(1, 0, COleDateTime(), COleDateTime());
        ASSERT_EQ(transfer.exec(), QDialog::Accepted);
    }
    ASSERT_EQ(DownloadsInTemp().size(), 1u);
    // Beside it a file of the folder that is no download.
    WriteBytes(RuntimeFolder() / "velmora" / "log123456", {1});

    DownloadFiling filing(services, settings, nullptr);
    // The result is the number of downloads filed by this call: 1 here, and 0 in the second call
    // at the end, when the folder has none left.
    EXPECT_EQ(filing.FileDownloadsLeftBehind(), 1);

    EXPECT_TRUE(DownloadsInTemp().empty());
    EXPECT_TRUE(fs::exists(RuntimeFolder() / "velmora" / "log123456"));
    ASSERT_EQ(FilesIn(SiteData()).size(), 1u);
    const std::string fileName = FilesIn(SiteData())[0].filename().string();
    EXPECT_EQ(RowTimesOf(FilesIn(SiteData())[0]), Minutes(kStart, 5));
    CLocation site;
    ASSERT_EQ(GetLocationMasterInterface()->GetSite(u"North field", site), 0);
    ASSERT_EQ(site.logFiles.size(), 1u);
    EXPECT_EQ(site.logFiles[0]->fileName.ToUtf8(), fileName);
    EXPECT_TRUE(
        ShowedText(prompts, QStringLiteral("Downloads left unfiled when the program last ended are now "
                                           "filed in \"Site Data\":\n%1 (North field)")
                                .arg(QString::fromStdString(fileName))));
    // Nothing is left for a later start.
    EXPECT_EQ(filing.FileDownloadsLeftBehind(), 0);
}

// A program killed after a download was filed but before its own file went: the next start finds the
// download's bytes filed already, in "Site Data" or, merged since, in its archive, and only removes it.
TEST_F(LogDownloadTest, ADownloadFiledBeforeAKillIsFoundAgainAtTheNextStartAndFiledOnce)
{
    for (const bool merged : {false, true}) {
        SCOPED_TRACE(merged);
        PutSetting(u"AppendLogFiles", merged ? 1 : 0);
        ShowPanelWith({LogWithGuid(1, u"Well7", Minutes(kStart, 5))});
        if (merged) {
            // The merged pass needs an earlier file of the same log in "Site Data" for the next
            // download to be merged with. The log has its id for this reason.
            ASSERT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 1);
        }
        {
            CDlgFileTransferProgressDisplay transfer(services);
            transfer.SetTransfer(1, 0, COleDateTime(), COleDateTime());
            ASSERT_EQ(transfer.exec(), QDialog::Accepted);
        }
        const std::vector<fs::path> leftBehind = DownloadsInTemp();
        ASSERT_EQ(leftBehind.size(), 1u);
        // Filed as the Download command files it; the kill comes before the download's own file goes.
        CWideString filedPath;
        bool wasMerged = false;
        // StoreDownloadedLog files a copy and leaves the download's own file where it was. That is
        // the state a kill at this point leaves behind: the log is filed, and its file in the
        // private folder looks like one still to be filed.
        ASSERT_EQ(
            DownloadFiling(services, settings, nullptr)
                .StoreDownloadedLog(CWideString::FromUtf8(leftBehind[0].string()), filedPath, wasMerged),
            1);
        ASSERT_EQ(wasMerged, merged);
        const std::vector<std::string> siteData = FileNamesIn(SiteData());
        const std::vector<std::string> archive = FileNamesIn(SiteData() / "Archive");
        ASSERT_EQ(siteData.size(), 1u);
        // The number of boxes, like the two listings before it, is taken after the filing and
        // before the simulated start. That start must change none of them: nothing is filed, so
        // nothing is told.
        const size_t boxes = prompts.Boxes().size();

        // 0 although a file was lying there: a download whose bytes are found filed already is
        // removed and not counted as filed now.
        EXPECT_EQ(DownloadFiling(services, settings, nullptr).FileDownloadsLeftBehind(), 0);

        EXPECT_TRUE(DownloadsInTemp().empty());
        EXPECT_EQ(FileNamesIn(SiteData()), siteData);
        EXPECT_EQ(FileNamesIn(SiteData() / "Archive"), archive);
        EXPECT_EQ(RowTimesOf(SiteData() / siteData[0]), Minutes(kStart, 5));
        EXPECT_FALSE(fs::exists(WorkingFolder() / "Unfiled Downloads"));
        EXPECT_EQ(prompts.Boxes().size(), boxes);
        services.Disconnect();
        // Clears what this pass filed, so that the merged pass finds just the file of its own
        // first download to merge with. The archive folder goes with the rest and is made again.
        fs::remove_all(SiteData());
        fs::create_directories(SiteData() / "Archive");
    }
}

// A program killed inside the merge of a download: the merged file is written, but the files merged into
// it are still in "Site Data" beside it. The next start finishes the merge: the log is filed once, the
// files merged into it are in the archive, and no row is lost.
TEST_F(LogDownloadTest, ADownloadWhoseMergeAKillCutShortIsFiledOnceAtTheNextStart)
{
    PutSetting(u"AppendLogFiles", 1);
    ShowPanelWith({LogWithGuid(1, u"Well7", Minutes(kStart, 5))});
    ASSERT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 1);
    ASSERT_EQ(FilesIn(SiteData()).size(), 1u);
    const fs::path earlier = FilesIn(SiteData())[0];
    {
        CDlgFileTransferProgressDisplay transfer(services);
        transfer.SetTransfer(1, 0, COleDateTime(), COleDateTime());
        ASSERT_EQ(transfer.exec(), QDialog::Accepted);
    }
    const std::vector<fs::path> leftBehind = DownloadsInTemp();
    ASSERT_EQ(leftBehind.size(), 1u);
    // The download copied into "Site Data" and merged with the earlier file; the kill comes before the
    // two go to the archive.
    const fs::path copied = SiteData() / "Well7_copied.vml";
    // Copied and not moved, so the download's own file stays in the private folder for the next
    // start to find.
    fs::copy_file(leftBehind[0], copied);
    CWideString merged;
    // Append writes a third file, gives its path in merged and leaves both sources in place.
    // Called directly like this it does the merge without the move to the archive that follows in
    // a normal filing, so "Site Data" holds three files: the earlier one, the copy and the merged
    // one.
    ASSERT_EQ(TWSystem::CTWLogFile::Append(CWideString::FromUtf8(earlier.string()),
                                           CWideString::FromUtf8(copied.string()), merged),
              0u);
    ASSERT_EQ(FilesIn(SiteData()).size(), 3u);

    EXPECT_EQ(DownloadFiling(services, settings, nullptr).FileDownloadsLeftBehind(), 0);

    EXPECT_TRUE(DownloadsInTemp().empty());
    const std::vector<fs::path> filed = FilesIn(SiteData());
    ASSERT_EQ(filed.size(), 1u);
    // The file that stays must be the merged one. Its rows are the same five as in both sources,
    // so each row was taken once and not twice.
    EXPECT_EQ(filed[0], fs::path(merged.ToUtf8()));
    EXPECT_EQ(RowTimesOf(filed[0]), Minutes(kStart, 5));
    const std::vector<std::string> archive = FileNamesIn(SiteData() / "Archive");
    // Both sources are looked for by name and not by the size of the archive, because what matters
    // is that neither was deleted.
    EXPECT_NE(std::find(archive.begin(), archive.end(), earlier.filename().string()), archive.end());
    EXPECT_NE(std::find(archive.begin(), archive.end(), copied.filename().string()), archive.end());
}

// One box at the first start that names where the download is now kept, in the working folder; the next
// start offers it no more.
TEST_F(LogDownloadTest, ADownloadLeftBehindThatCannotBeFiledIsKeptInTheWorkingFolderAndNamedOnce)
{
    ShowPanelWith({Log(1, u"Well7", 14, Minutes(kStart, 5))});
    fs::create_directories(RuntimeFolder() / "velmora");
    // The name begins like that of a download, so the next start takes it for one, but its content
    // is no log and cannot be loaded. The file kept in the working folder has the same name with
    // ".vml" added.
    const fs::path damaged = RuntimeFolder() / "velmora" / "downloadAb12Cd";
    WriteBytes(damaged, {'n', 'o', ' ', 'l', 'o', 'g'});
    const fs::path kept = fs::path(settings.GetWorkingDirectoryWithSlash().ToUtf8()) / "Unfiled Downloads" /
                          "downloadAb12Cd.vml";

    const size_t before = prompts.Boxes().size();
    EXPECT_EQ(DownloadFiling(services, settings, nullptr).FileDownloadsLeftBehind(), 0);

    EXPECT_FALSE(fs::exists(damaged));
    EXPECT_EQ(FileBytes(kept), (std::vector<uint8_t>{'n', 'o', ' ', 'l', 'o', 'g'}));
    EXPECT_TRUE(FilesIn(SiteData()).empty());
    ASSERT_EQ(prompts.Boxes().size(), before + 1);
    EXPECT_EQ(ToQString(prompts.Boxes().back().text),
              QStringLiteral("Downloads left unfiled when the program last ended could not "
                             "be filed; they are kept in:\n%1")
                  .arg(QString::fromStdString(kept.string())));

    // A second start finds nothing in the private folder, since the file was moved away. The
    // number of boxes stays the same, so the user is not told again at every start.
    EXPECT_EQ(DownloadFiling(services, settings, nullptr).FileDownloadsLeftBehind(), 0);
    EXPECT_EQ(prompts.Boxes().size(), before + 1);
}

TEST_F(LogDownloadTest, ADroppedLineGivesMessage489WithTheCodeAndItsTextAndFilesNothing)
{
    ShowPanelWith({Log(1, u"Dropped", 14, Minutes(kStart, 40))});
    velsim::FaultRule rule;
    std::string error;
    ASSERT_TRUE(velsim::FaultPlan::Parse("drop:5,times=1", rule, error)) << error;
    int answer = 0;
    Download(1, CDlgPopupDownloadOptions::kAllData, [&](CDlgFileTransferProgressDisplay& transfer) {
        // Added when the transfer dialog is up, so that the one drop hits the transfer. Added
        // earlier, it would be used up by a request of the panel or of the options.
        host.Faults().Add(rule);
        QObject::connect(&transfer, &QDialog::finished, [&](int result) { answer = result; });
    });
    EXPECT_EQ(answer, CDlgFileTransferProgressDisplay::kFailed);
    bool shown = false;
    for (const MessageBoxRequest& box : prompts.Boxes()) {
        const QString text = ToQString(box.text);
        const QRegularExpressionMatch match =
            QRegularExpression("^" + QRegularExpression::escape(MessageText(489)) +
                               "\nOriginal Error: \\[([0-9A-F]{8})\\] (.*)$")
                .match(text);
        if (match.hasMatch()) {
            shown = true;
            EXPECT_EQ(box.style & kMessageBoxIconMask, kMessageBoxIconError);
            CWideString codeText;
            ErrorCodeToText(match.captured(1).toUInt(nullptr, 16), codeText);
            // The text in the box is compared with the one looked up for the same code. Without
            // this check two empty texts would match, and a box that explains nothing would pass.
            EXPECT_FALSE(codeText.IsEmpty());
            EXPECT_EQ(match.captured(2), ToQString(codeText));
        }
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(FilesIn(SiteData()).empty());
    EXPECT_TRUE(DownloadsInTemp().empty());
}

// Once OK has started the transfer, the options are gone: the progress stands alone over the panel, and
// the error box of a dropped line stands over the progress only.
TEST_F(LogDownloadTest, TheOptionsGoOnceTheTransferStartsAndStayGoneBehindItsErrorBox)
{
    ShowPanelWith({Log(1, u"Dropped", 14, Minutes(kStart, 40))});
    velsim::FaultRule rule;
    std::string error;
    ASSERT_TRUE(velsim::FaultPlan::Parse("drop:5,times=1", rule, error)) << error;
    std::vector<std::string> shownAtTransfer;
    std::vector<std::vector<std::string>> shownAtBoxes;
    // Lists the download windows each time a box is shown, so there is one entry for each box. The
    // callback refers to a local list and is taken off again before the checks.
    prompts.OnEachBox([&](const MessageBoxRequest&) { shownAtBoxes.push_back(ShownDownloadWindows()); });
    Download(1, CDlgPopupDownloadOptions::kAllData, [&](CDlgFileTransferProgressDisplay& /*transfer*/) {
        host.Faults().Add(rule);
        shownAtTransfer = ShownDownloadWindows();
    });
    prompts.OnEachBox({});
    EXPECT_EQ(shownAtTransfer, std::vector<std::string>{"CDlgFileTransferProgressDisplay"});
    // Exactly one box, the error of the dropped line. The size is asserted because the next line
    // reads the first entry.
    ASSERT_EQ(shownAtBoxes.size(), 1u);
    EXPECT_EQ(shownAtBoxes[0], std::vector<std::string>{"CDlgFileTransferProgressDisplay"});
    EXPECT_TRUE(ShownDownloadWindows().empty());
}

TEST_F(LogDownloadTest, TwoDownloadsOfOneLogLeaveOneMergedFileAndArchiveTheDownloads)
{
    ShowPanelWith({LogWithGuid(1, u"Well7", Minutes(kStart, 5))});
    ASSERT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 1);
    ASSERT_EQ(FilesIn(SiteData()).size(), 1u);
    const fs::path first = FilesIn(SiteData())[0];
    const std::vector<uint8_t> firstBytes = FileBytes(first);
    // The instrument now holds ten rows, and the second download of all data brings all of them.
    // Its first five are the rows that the first download already filed, so the merge has to deal
    // with rows that both files have.
    AddRows(1, Minutes(kStart + 5 * 60, 5));
    view.tree.requests.clear();
    view.tree.rebuilds = 0;

    ASSERT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 1);

    const std::vector<fs::path> files = FilesIn(SiteData());
    ASSERT_EQ(files.size(), 1u);
    const fs::path merged = files[0];
    // The merged file gets a name of its own and does not take over the first one's. That is why
    // the site's entry and the tree's request below are compared with the new name.
    EXPECT_NE(merged, first);
    EXPECT_EQ(RowTimesOf(merged), Minutes(kStart, 10)); // the rows of both, each once
    // Both downloads are kept in the archive, the first as it was filed.
    const std::vector<fs::path> archived = FilesIn(SiteData() / "Archive");
    ASSERT_EQ(archived.size(), 2u);
    EXPECT_EQ(FileBytes(SiteData() / "Archive" / first.filename()), firstBytes);
    EXPECT_TRUE(DownloadsInTemp().empty());
    // The merged file is what is filed under the site; the site existed, so only the file's request.
    CLocation site;
    ASSERT_EQ(GetLocationMasterInterface()->GetSite(u"North field", site), 0);
    ASSERT_FALSE(site.logFiles.empty());
    EXPECT_EQ(site.logFiles.back()->fileName.ToUtf8(), merged.filename().string());
    ASSERT_EQ(view.tree.requests.size(), 1u);
    EXPECT_EQ(view.tree.requests[0].itemText.ToUtf8(), merged.filename().string());
    // The archived downloads leave the tree with a rebuild after the file's request.
    EXPECT_EQ(view.tree.rebuilds, 1);
}

TEST_F(LogDownloadTest, AfterAMergeTheOpenMyDataTreeShowsOnlyWhatSiteDataHolds)
{
    ShowPanelWith({LogWithGuid(1, u"Well7", Minutes(kStart, 5))});
    // Opened before the first download, so the tree is kept up to date by the requests of both and
    // not by being built afterwards.
    OpenMyData();
    ASSERT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 1);
    ASSERT_EQ(FilesIn(SiteData()).size(), 1u);
    EXPECT_EQ(TreeLogFilesOf(QStringLiteral("North field")), FileNamesIn(SiteData()));
    AddRows(1, Minutes(kStart + 5 * 60, 5));

    ASSERT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 1);

    ASSERT_EQ(FilesIn(SiteData()).size(), 1u);
    EXPECT_EQ(TreeLogFilesOf(QStringLiteral("North field")), FileNamesIn(SiteData()));
    CLocation site;
    ASSERT_EQ(GetLocationMasterInterface()->GetSite(u"North field", site), 0);
    // The entry of the first download has to leave the site when its file goes to the archive. A
    // second entry here would be a file that "Site Data" no longer holds.
    ASSERT_EQ(site.logFiles.size(), 1u);
    EXPECT_EQ(site.logFiles[0]->fileName.ToUtf8(), FileNamesIn(SiteData()).at(0));
}

TEST_F(LogDownloadTest, WithoutAppendingTwoDownloadsStayTwoFiles)
{
    PutSetting(u"AppendLogFiles", 0);
    ShowPanelWith({LogWithGuid(1, u"Well7", Minutes(kStart, 5))});
    ASSERT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 1);
    // The log has not changed between the two downloads, so both files hold the same rows. With
    // appending off they still stay apart, and nothing goes to the archive.
    ASSERT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 1);
    EXPECT_EQ(FilesIn(SiteData()).size(), 2u);
    EXPECT_TRUE(FilesIn(SiteData() / "Archive").empty());
}

TEST_F(LogDownloadTest, AMergeThatFailsKeepsBothFilesAsTheyWereAndFilesTheDownload)
{
    // A file of the same log id whose log name differs cannot be merged with the download.
    velsim::LogDescription first = LogWithGuid(1, u"Well7", Minutes(kStart, 5));
    velsim::LogDescription renamed = Log(2, u"Well8", 14, Minutes(kStart, 8));
    // The shared id makes the program look at the first file as an earlier download of this log,
    // so a merge is tried. Without it the two logs would simply be filed side by side and the
    // failing merge would not be tested.
    renamed.logGuid = first.logGuid;
    ShowPanelWith({first, renamed});
    ASSERT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 1);
    const fs::path earlier = FilesIn(SiteData()).at(0);
    const std::vector<uint8_t> earlierBytes = FileBytes(earlier);
    const int rebuilds = view.tree.rebuilds;

    ASSERT_EQ(Download(2, CDlgPopupDownloadOptions::kAllData), 1);

    ASSERT_EQ(FilesIn(SiteData()).size(), 2u);
    EXPECT_EQ(FileBytes(earlier), earlierBytes);
    const fs::path download = NewFileBeside({earlier});
    EXPECT_EQ(RowTimesOf(download), Minutes(kStart, 8));
    EXPECT_TRUE(FilesIn(SiteData() / "Archive").empty());
    CLocation site;
    ASSERT_EQ(GetLocationMasterInterface()->GetSite(u"North field", site), 0);
    ASSERT_EQ(site.logFiles.size(), 2u);
    EXPECT_EQ(site.logFiles.back()->fileName.ToUtf8(), download.filename().string());
    // A merge that fails is not a filing that fails: the download stays in "Site Data" as its own
    // file, so there is no message 90. The tree is not rebuilt either, as no file has left for the
    // archive.
    EXPECT_FALSE(ShowedMessage(90));
    EXPECT_EQ(view.tree.rebuilds, rebuilds);
}

TEST_F(LogDownloadTest, NewDataOnlyDownloadsFromTheLastRowAlreadyOnThePcToTheLogsEnd)
{
    // Appending is off so that the second download stays as it came and its rows can be read
    // alone. A merge would hide which rows were transferred.
    PutSetting(u"AppendLogFiles", 0);
    ShowPanelWith({LogWithGuid(1, u"Well7", Minutes(kStart, 5))});
    ASSERT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 1);
    const std::vector<fs::path> before = FilesIn(SiteData());
    AddRows(1, Minutes(kStart + 5 * 60, 5));

    ASSERT_EQ(Download(1, CDlgPopupDownloadOptions::kNewData), 1);

    // The last row on the PC is the fifth, at kStart + 240, and the download starts with that row
    // and not after it. It therefore has six rows: that one and the five new ones from kStart +
    // 300 to kStart + 540.
    EXPECT_EQ(RowTimesOf(NewFileBeside(before)), Minutes(kStart + 4 * 60, 6));
    uint32_t mode = 0;
    COleDateTime start, end;
    settings.GetLastDownload(mode, start, end);
    EXPECT_EQ(mode, 1u);
}

// New data only falls back to all of the log when nothing of it is on the PC or its id cannot be read.
struct NewDataFallbackCase
{
    const char* name;
    // Whether all data is downloaded once before the case, so that the PC already holds rows that
    // new data only could start from.
    bool downloadedBefore;
    // Whether reading the log's id fails while the options are accepted, so that the earlier file
    // cannot be matched to the log.
    bool guidUnreadable;
    uint32_t storedMode; // 1: new data since 1970, 0: all data
};

class NewDataFallbackTest : public LogDownloadTest, public ::testing::WithParamInterface<NewDataFallbackCase>
{
};

TEST_P(NewDataFallbackTest, DownloadsAllRows)
{
    PutSetting(u"AppendLogFiles", 0);
    ShowPanelWith({LogWithGuid(1, u"Well7", Minutes(kStart, 5))});
    if (GetParam().downloadedBefore) {
        ASSERT_EQ(Download(1, CDlgPopupDownloadOptions::kAllData), 1);
    }
    const std::vector<fs::path> before = FilesIn(SiteData());
    AddRows(1, Minutes(kStart + 5 * 60, 5));
    Select(1);
    std::unique_ptr<ModalDialogDriver<CDlgFileTransferProgressDisplay>> transferDriver;
    ModalDialogDriver<CDlgPopupDownloadOptions> driver([&](CDlgPopupDownloadOptions& options) {
        FindControl<QRadioButton>(&options, CDlgPopupDownloadOptions::kNewData)->setChecked(true);
        if (GetParam().guidUnreadable) {
            // Every file block read fails until the transfer dialog is up.
            velsim::FaultRule rule;
            std::string error;
            ASSERT_TRUE(velsim::FaultPlan::Parse("exception:4,fn=100", rule, error)) << error;
            host.Faults().Add(rule);
            // Clears the fault as soon as the transfer dialog is up, because the transfer needs
            // the same kind of read. Only what happens between OK and the transfer is meant to
            // fail.
            transferDriver = std::make_unique<ModalDialogDriver<CDlgFileTransferProgressDisplay>>(
                [&](CDlgFileTransferProgressDisplay&) { host.Faults().Clear(); });
        }
        options.OnDownloadOptionsOK();
    });
    ASSERT_EQ(panel->DownloadSelectedLog(), 1);

    // Ten rows from the log's start, so the whole log came in both cases. In the second case the
    // first five were on the PC already and are downloaded again.
    EXPECT_EQ(RowTimesOf(NewFileBeside(before)), Minutes(kStart, 10));
    // Starts at a value that no case expects, so a mode that was not stored cannot be mistaken for
    // a right one.
    uint32_t mode = 9;
    COleDateTime start, end;
    settings.GetLastDownload(mode, start, end);
    EXPECT_EQ(mode, GetParam().storedMode);
}

INSTANTIATE_TEST_SUITE_P(Cases, NewDataFallbackTest,
                         ::testing::Values(NewDataFallbackCase{"NeverDownloaded", false, false, 1},
                                           NewDataFallbackCase{"GuidUnreadable", true, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogDownloadTest, TheOptionsShowAStoredIntervalClampedIntoTheLogWithPickersOnlyInIntervalMode)
{
    ShowPanelWith({Log(1, u"Well7", 14, Minutes(kStart, 5))});
    const TWDirectoryRecord_s& record = panel->Directory()[static_cast<uint32_t>(RowOf(1))];
    // A day is taken off this time below. The seconds are unsigned, so a start of 0 would wrap to
    // a far later time instead of an earlier one.
    ASSERT_GT(record.startTime.GetSeconds(), 0u);
    // A day before the log's start to a day after its stop.
    settings.SetLastDownload(
        2, DeviceTimeToDisplayDate(CDeviceTime(record.startTime.GetSeconds() - 86400, 0)),
        DeviceTimeToDisplayDate(CDeviceTime(record.dataStopTime.GetSeconds() + 86400, 0)));

    // Made from the stored settings and never shown; the mode, the pickers' values and their
    // enabled state are set up without that.
    CDlgPopupDownloadOptions options(services, settings, 1, record);

    EXPECT_EQ(options.GetMode(), 2u);
    // Both stored times lie 86400 seconds outside the log, so each is pulled back to the log's own
    // limit. The expected values go through the same conversion to display dates as the stored
    // ones did.
    EXPECT_EQ(options.PickerStart(), DeviceTimeToDisplayDate(record.startTime));
    EXPECT_EQ(options.PickerEnd(), DeviceTimeToDisplayDate(record.dataStopTime));
    const std::array<int, 4> pickers = {
        CDlgPopupDownloadOptions::kStartDate, CDlgPopupDownloadOptions::kEndDate,
        CDlgPopupDownloadOptions::kStartTime, CDlgPopupDownloadOptions::kEndTime};
    for (int id : pickers) {
        EXPECT_TRUE(FindControl<QDateTimeEdit>(&options, id)->isEnabled()) << id;
    }
    // The pickers were enabled in interval mode above, so finding all four disabled here shows
    // that changing the mode switches them off.
    for (int mode : {CDlgPopupDownloadOptions::kAllData, CDlgPopupDownloadOptions::kNewData}) {
        FindControl<QRadioButton>(&options, mode)->setChecked(true);
        for (int id : pickers) {
            EXPECT_FALSE(FindControl<QDateTimeEdit>(&options, id)->isEnabled()) << mode << " " << id;
        }
    }
}
