/*
 * Drives the commands behind the data tree: refresh requests, log export, connection copy and
 * paste, delete, drag and drop, and command states. Each test starts from one small store, a site
 * "S" in group "G" with one real log and a site "T" without a group, and from a shown panel whose
 * tree was rebuilt from that store. A test selects an item or posts a request, calls the panel or
 * a free function, and reads the result back from the tree, the store, the disk or the recorded
 * boxes. Where the content of an export matters, it is compared with a direct export of the same
 * log through the facade.
 */
#include "support/SimOnPtyFixture.h"

#include "controls/CTreeCtrlEx.h"
#include "controls/WidgetTexts.h"
#include "foundation/SafeFileName.h"
#include "logfile/CTWLogFile.h"
#include "sitedb/CLocation.h"
#include "support/TestDataFolder.h"
#include "support/Utf16File.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/mydata/CDlgLogExportProgress.h"
#include "ui/mydata/CDlgMainMyData.h"
#include "ui/mydata/LogExportRun.h"
#include "ui/mydata/MyDataTreeCommands.h"
#include "ui/setup/CWorkerTickDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// An export's bytes without its "Report Date" line, which holds the moment of the export: two exports
// made a second apart differ there and nowhere else. The export is UTF-16LE or single-byte text.
std::string ExportWithoutReportDate(const std::filesystem::path& path)
{
    const std::string bytes = ReadFileBytes(path);
    // The byte order mark FF FE selects the UTF-16LE reading. A file of fewer than two bytes
    // cannot hold it and is read as single-byte text.
    const bool wide = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
    // The length 2 is needed: built from the literal alone the string would end before the zero
    // byte, and lines would then be cut in the middle of a UTF-16 code unit.
    const std::string lineEnd = wide ? std::string("\n\0", 2) : std::string("\n");
    std::string label;
    // The label is brought into the file's own encoding, so in a wide file "Re" is searched for as
    // the bytes 52 00 65 00.
    for (char c : std::string("Report Date")) {
        label += c;
        if (wide) {
            label += '\0';
        }
    }
    std::string kept;
    size_t start = 0;
    // Each pass takes one line together with its terminator, and a last line without one runs to
    // the end of the data. "a\nb" gives "a\n" and "b", so joining the kept lines changes nothing
    // but the dropped ones.
    while (start < bytes.size()) {
        size_t end = bytes.find(lineEnd, start);
        end = end == std::string::npos ? bytes.size() : end + lineEnd.size();
        const std::string line = bytes.substr(start, end - start);
        if (line.find(label) == std::string::npos) {
            kept += line;
        }
        start = end;
    }
    return kept;
}

// Fixture that adds the tree panel and a filled store to the simulator fixture. The facade, the
// stores, the prompts and the working folder come from the base class, so they exist only between
// its SetUp and TearDown.
class TreeCommandsTest : public SimOnPtyTest
{
protected:
    void SetUp() override
    {
        SimOnPtyTest::SetUp();
        // The interval is a static setting that outlives the test, which is why TearDown puts the
        // default back. The short tick keeps exports behind the progress dialog from waiting long
        // between updates.
        CWorkerTickDialog::SetTickInterval(5);
        ASSERT_EQ(Sites().AddSiteGroup(u"G"), 0);
        CLocation site;
        site.name = u"S";
        site.group = u"G";
        auto log = std::make_unique<CLocationLogFile>();
        // The stored reference separates folder and file with a backslash, while the file on disk
        // is placed with the path operators of std::filesystem. SiteDataLogPath bridges the two
        // forms.
        log->fileName = u"Post Corrected Files\\L1.vml";
        site.logFiles.push_back(std::move(log));
        ASSERT_EQ(Sites().AddSiteRecord(site), 0);
        CLocation other;
        other.name = u"T";
        ASSERT_EQ(Sites().AddSiteRecord(other), 0);
        const std::filesystem::path corrected = WorkingFolder() / "Site Data" / "Post Corrected Files";
        std::filesystem::create_directories(corrected);
        const std::filesystem::path reference = TestDataFolder() / "logfile" / "reference.vml";
        // This overload throws when the source is missing or the destination already exists, so a
        // broken setup ends the test here and not later with a confusing export failure.
        std::filesystem::copy_file(reference, corrected / "L1.vml");
        panel = std::make_unique<CDlgMainMyData>(facade, Settings(), Sites());
        panel->resize(900, 600);
        panel->show();
        // The tree is rebuilt only after the store is filled. Tests that change the store directly
        // call this again before they select the new item.
        panel->RebuildDataTree(true);
    }
    void TearDown() override
    {
        // The panel was built on the facade and the stores, so it has to go before the base class
        // takes those down.
        panel.reset();
        CWorkerTickDialog::SetTickInterval(CWorkerTickDialog::kDefaultTickMs);
        SimOnPtyTest::TearDown();
    }

    // Searches from the root for a label and kind together, so items of different kinds may share
    // a label. The tests rely on null when nothing matches.
    QTreeWidgetItem* Find(const QString& label, uint16_t kind)
    {
        return panel->FindItemByLabel(label, kind, panel->RootItem());
    }
    void Select(const QString& label, uint16_t kind)
    {
        QTreeWidgetItem* item = Find(label, kind);
        // ASSERT leaves only this helper, not the calling test. A missing item is recorded as a
        // failure, but the caller goes on with whatever was selected before.
        ASSERT_NE(item, nullptr) << label.toStdString();
        panel->Tree().setCurrentItem(item);
    }
    // Counts by hopping from match to match: Find gives the first, and each pass walks on through
    // the tree from there to the next. With two matches the passes end at counts 1 and 2, and the
    // third search finds none. Items ahead of the one Find returns are not counted, so the count
    // is complete only if that is the first in tree order.
    int CountOf(const QString& label, uint16_t kind)
    {
        int count = 0;
        for (QTreeWidgetItem* item = Find(label, kind); item; ++count) {
            QTreeWidgetItem* next = nullptr;
            for (QTreeWidgetItemIterator it(item); *it; ++it) {
                // The iterator starts on the item itself, which must be passed over or the outer
                // loop would never move on. The record is tested before its kind is read because
                // an item may have none.
                if (*it != item && (*it)->text(0).compare(label, Qt::CaseInsensitive) == 0 &&
                    ItemRecord(*it) && ItemRecord(*it)->kind == kind) {
                    next = *it;
                    break;
                }
            }
            item = next;
        }
        return count;
    }
    // Sends a request the way other parts of the program do, as a posted message that takes over
    // ownership of the request. A null request is allowed and means a full rebuild.
    void Post(std::unique_ptr<MyDataTreeRefreshRequest_s> request, intptr_t select = 0)
    {
        PostRegisteredMessage(panel.get(), WindowMessage::MyDataTreeRefreshRequest, 0, select, std::move(request));
        // Posted events normally wait for the event loop. Delivering the panel's events here lets
        // the caller check the tree as soon as Post returns.
        QCoreApplication::sendPostedEvents(panel.get());
    }
    // Builds a request from the fields the tests vary. A rename also needs oldName, which its test
    // sets on the returned object before posting it.
    static std::unique_ptr<MyDataTreeRefreshRequest_s> Request(uint32_t action, uint32_t parentKind,
                                                               const char16_t* parent, uint32_t kind,
                                                               const char16_t* text, const char16_t* key)
    {
        auto request = std::make_unique<MyDataTreeRefreshRequest_s>();
        request->actionCode = action;
        request->parentKind = parentKind;
        request->parentName = parent;
        request->itemKind = kind;
        request->itemText = text;
        request->itemKey = key;
        return request;
    }

    // Held by pointer so that TearDown can choose the moment of destruction.
    std::unique_ptr<CDlgMainMyData> panel;
};

TEST_F(TreeCommandsTest, RefreshRequestsInsertOnceRebuildOnNullAndIgnoreUnknownParents)
{
    CConnectionParams plant;
    plant.name = u"Plant";
    plant.idText = u"{P-1}";
    plant.defaultConnection = 0;
    for (int i = 0; i < 2; ++i) {
        // Both posts carry the same text and key, so the second must leave the count at one. The 1
        // passed as select is what makes the new connection the selected item.
        Post(Request(1, 3, u"Connections", 4, u"Plant", u"{P-1}"), 1);
    }
    EXPECT_EQ(CountOf(QStringLiteral("Plant"), kNodeConnection), 1);
    EXPECT_EQ(panel->GetSelectedItemKind(), kNodeConnection);

    // The parent named here is not in the tree. Find searches from the root, so the item would be
    // noticed wherever it had been attached.
    Post(Request(1, 6, u"No Such Group", 7, u"Lost", u"Lost"));
    EXPECT_EQ(Find(QStringLiteral("Lost"), kNodeSite), nullptr);

    // The null request rebuilds from the store, which never held the connection posted above.
    Post(nullptr);
    EXPECT_EQ(Find(QStringLiteral("Plant"), kNodeConnection), nullptr);
    EXPECT_NE(Find(QStringLiteral("S"), kNodeSite), nullptr);
}

TEST_F(TreeCommandsTest, ASiteRenameReplacesTheItemAndRefillsIt)
{
    // The store is renamed before the request is posted, so the record is already there under "T2"
    // when the panel handles the message. The lambda is called on the spot to build the
    // replacement record.
    ASSERT_EQ(Sites().ReplaceSite(u"T", [] {
        CLocation renamed;
        renamed.name = u"T2";
        return renamed;
    }()), 0);
    auto request = Request(6, 5, u"Site Data", 7, u"T2", u"T2");
    // The request names both ends of the rename: the text and key are the new name, and this is
    // the item that has to disappear.
    request->oldName = u"T";
    Post(std::move(request));
    EXPECT_EQ(Find(QStringLiteral("T"), kNodeSite), nullptr);
    EXPECT_NE(Find(QStringLiteral("T2"), kNodeSite), nullptr);
}

TEST_F(TreeCommandsTest, ExportingAGroupWritesEachLogUnderGroupAndSiteWithoutTheCorrectedFolder)
{
    Select(QStringLiteral("G"), kNodeSiteGroup);
    // Only the group is selected, so the export has to find the site and its log by itself. The
    // argument true gives .csv files, and "Post Corrected Files\L1.vml" ends up as G/S/L1.csv.
    panel->ExportSelectionToFiles(true);
    const std::filesystem::path exported = WorkingFolder() / "Exported Data" / "G" / "S" / "L1.csv";
    ASSERT_TRUE(std::filesystem::exists(exported));
    const std::filesystem::path direct = m_temp.Path() / "direct.csv";
    CWideString error;
    // The expected content comes from the facade at run time and not from a stored sample, so a
    // change of the export format does not break this test. The direct file lies in the temporary
    // folder, outside the exported tree.
    ASSERT_EQ(facade.ExportLogFile(CWideString::FromUtf8(direct.string()),
                                   CWideString::FromUtf8((WorkingFolder() / "Site Data" / "Post Corrected Files" /
                                                          "L1.vml")
                                                             .string()),
                                   error),
              0u);
    EXPECT_EQ(ExportWithoutReportDate(exported), ExportWithoutReportDate(direct));
    // The end says where the files are.
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], QStringLiteral("1 of 1 logs were exported to:\n") +
                                 QDir::toNativeSeparators(QString::fromStdString(exported.parent_path().string())));
    // The style is a bit field that also holds the buttons, so the icon is masked out before it is
    // compared.
    EXPECT_EQ(prompts.Boxes()[0].style & kMessageBoxIconMask, kMessageBoxIconInformation);
}

TEST_F(TreeCommandsTest, AnExportStoppedBeforeItsLogLeavesTheEarlierExportAndSaysNothing)
{
    const std::filesystem::path target = WorkingFolder() / "Exported Data" / "G" / "S" / "L1.csv";
    std::filesystem::create_directories(target.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the export starts.
    std::ofstream(target) << "the export before";
    LogExportRun run({{QStringLiteral("G"), QStringLiteral("S"), QStringLiteral("Post Corrected Files\\L1.vml")}},
                     true);
    // Setting the stop before Run makes the outcome certain without any timing: the run has to
    // notice it before it touches its first log. A stop is not a failure, so the failure list
    // stays empty as well.
    run.RequestStop();
    run.Run(facade);
    EXPECT_TRUE(run.Stopped());
    EXPECT_EQ(run.FilesWritten(), 0);
    EXPECT_TRUE(run.Failures().empty());
    EXPECT_EQ(ReadFileBytes(target), "the export before");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target.parent_path()),
                            std::filesystem::directory_iterator()),
              1); // no temporary left behind
}

TEST_F(TreeCommandsTest, CancelInTheProgressEndsTheExportWithoutAPartialFileOrTheFinalBox)
{
    const std::filesystem::path target = WorkingFolder() / "Exported Data" / "G" / "S" / "L1.csv";
    Select(QStringLiteral("G"), kNodeSiteGroup);
    // The driver must exist before the export is started, because that call does not return until
    // the modal progress dialog has closed. Acted() later proves that the dialog really appeared
    // and got the key.
    ModalDialogDriver<CDlgLogExportProgress> cancel([](CDlgLogExportProgress& dialog) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    panel->ExportSelectionToFiles(true);
    EXPECT_TRUE(cancel.Acted());
    EXPECT_TRUE(BoxTexts().empty());
    // Either the log was written whole before the Cancel came, or not at all.
    if (std::filesystem::exists(target)) {
        const std::filesystem::path direct = m_temp.Path() / "direct.csv";
        CWideString error;
        ASSERT_EQ(facade.ExportLogFile(CWideString::FromUtf8(direct.string()),
                                       CWideString::FromUtf8((WorkingFolder() / "Site Data" /
                                                              "Post Corrected Files" / "L1.vml")
                                                                 .string()),
                                       error),
                  0u);
        EXPECT_EQ(ExportWithoutReportDate(target), ExportWithoutReportDate(direct));
    }
    // Nothing but folders and the finished target may remain at any depth, which would reveal a
    // leftover temporary file. The iterator throws if "Exported Data" itself does not exist.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(WorkingFolder() / "Exported Data")) {
        EXPECT_TRUE(entry.is_directory() || entry.path() == target) << entry.path();
    }
}

TEST_F(TreeCommandsTest, SaveAsOfALogInTheCorrectedFolderWritesTheChosenFileAndShowsItInTheTree)
{
    Select(QStringLiteral("Post Corrected Files\\L1.vml"), kNodeLogFile);
    const std::filesystem::path target = WorkingFolder() / "Exported Data" / "Mine" / "L1.csv";
    // The folder has to be made first, since Save As does not create a missing one; the next test
    // depends on exactly that.
    std::filesystem::create_directories(target.parent_path());
    prompts.AnswerFilePromptsWith(QString::fromStdString(target.string()));
    panel->ExportLogAs();
    ASSERT_EQ(prompts.FilePrompts().size(), 1u);
    // The prompt proposes a .txt name directly under "Exported Data", without the corrected
    // folder. The answer given above differs in folder and extension, and it is the answer that
    // counts.
    EXPECT_EQ(prompts.FilePrompts()[0].initialPath.toStdString(),
              (WorkingFolder() / "Exported Data" / "L1.txt").string());
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_TRUE(std::filesystem::exists(target));
    const std::filesystem::path direct = m_temp.Path() / "direct.csv";
    CWideString error;
    ASSERT_EQ(facade.ExportLogFile(
                  CWideString::FromUtf8(direct.string()),
                  CWideString::FromUtf8(
                      (WorkingFolder() / "Site Data" / "Post Corrected Files" / "L1.vml").string()),
                  error),
              0u);
    EXPECT_EQ(ExportWithoutReportDate(target), ExportWithoutReportDate(direct));
    QTreeWidgetItem* added = Find(QStringLiteral("L1.csv"), kNodeExportedCsv);
    ASSERT_NE(added, nullptr);
    // The label shows just the file name, so the full path in the key is what ties the item to the
    // chosen file.
    EXPECT_EQ(ItemRecord(added)->key, QString::fromStdString(target.string()));
}

TEST_F(TreeCommandsTest, ASaveAsThatCannotBeWrittenSaysSoInAPlainBoxAndMakesNothing)
{
    Select(QStringLiteral("Post Corrected Files\\L1.vml"), kNodeLogFile);
    // This folder is deliberately never created, which makes the write fail. The last check makes
    // sure the command did not create it on the way.
    const std::filesystem::path missing = WorkingFolder() / "Exported Data" / "Gone";
    prompts.AnswerFilePromptsWith(QString::fromStdString((missing / "L1.csv").string()));
    panel->ExportLogAs();
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_TRUE(BoxTexts()[0].startsWith(QStringLiteral("Unable to export log.")))
        << BoxTexts()[0].toStdString();
    // The whole style is compared here, not just the icon bits, so the box must have an OK button
    // and no icon.
    EXPECT_EQ(prompts.Boxes()[0].style, unsigned(kMessageBoxOk));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// A log long enough that its export is still running when Cancel comes: the progress counts its rows
// with a running bar, and Cancel leaves the earlier file of the chosen name as it was, without a box.
TEST_F(TreeCommandsTest, CancelInTheProgressOfASaveAsLeavesTheEarlierFileAndSaysNothing)
{
    constexpr uint32_t kRows = 150000;
    {
        // The log lives in its own block, so its many rows are freed before the export reads the
        // saved file back.
        TWSystem::CTWLogFile log;
        log.SetLogType(kLogTypeLinear, kConfigModeStandard);
        log.SetLogName(u"Big");
        log.SetLinearSettings(LogIntervalSetting{1000, 0});
        log.AddChannel(1, 1);
        LogDataSiteHeader site;
        site.siteName = u"S";
        CDynArray<LogChannelHeader> headers;
        headers.Add(LogChannelHeader{0, 3, 1, 1, 100000u});
        ASSERT_EQ(log.SetDataHeaders(site, headers), 0u);
        CDynArray<TWSystem::CTWLogFileDataRow> rows;
        rows.SetSize(kRows);
        for (uint32_t k = 0; k < kRows; ++k) {
            rows[k].SetTime(CDeviceTime(1767225600u + k, 0));
            rows[k].SetCellCount(1);
            // The values repeat every 1000 rows and run from 0.0 to 99.9; row 1234 gets 234 / 10 =
            // 23.4.
            rows[k].SetValue(0, LogDataValue{static_cast<float>(k % 1000) / 10.0f, 0});
        }
        log.SetDataRows(rows);
        // Save takes no path of its own, so the path has to be set before it is called.
        log.SetFilePath(CWideString::FromUtf8((WorkingFolder() / "Site Data" / "Big.vml").string()));
        ASSERT_EQ(log.Save(), 0u);
    }
    CLocation s;
    // GetSite fills a local record. The added log reaches the store only through UpdateSite, and
    // the tree only through the rebuild after it.
    ASSERT_EQ(Sites().GetSite(u"S", s), 0);
    auto big = std::make_unique<CLocationLogFile>();
    big->fileName = u"Big.vml";
    s.logFiles.push_back(std::move(big));
    ASSERT_EQ(Sites().UpdateSite(s), 0);
    panel->RebuildDataTree(true);
    Select(QStringLiteral("Big.vml"), kNodeLogFile);

    const std::filesystem::path target = WorkingFolder() / "Exported Data" / "Mine" / "Big.txt";
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target) << "the export before";
    prompts.AnswerFilePromptsWith(QString::fromStdString(target.string()));
    // Both results are declared outside the driver because they are checked after the dialog is
    // gone.
    qulonglong rowsShown = 0;
    bool barRunning = false;
    ModalDialogDriver<CDlgLogExportProgress> cancel([&](CDlgLogExportProgress& dialog) {
        const QRegularExpression rowsWritten(QStringLiteral("(\\d+) rows written"));
        auto* text = dialog.findChild<QLabel*>();
        ASSERT_NE(text, nullptr);
        // qWaitFor keeps handling events while it waits, so the dialog can go on updating its
        // label. It gives up after 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // A label without a count yields an empty capture, which converts to 0 and keeps
                // the wait going. "1500 rows written" yields 1500 and ends it.
                rowsShown = rowsWritten.match(text->text()).captured(1).toULongLong();
                return rowsShown > 0;
            },
            20000))
            << text->text().toStdString();
        // A Qt progress bar whose minimum and maximum are both 0 shows a running bar without a
        // percentage. It is read before the click, since Cancel closes the dialog.
        barRunning = dialog.findChild<QProgressBar*>()->maximum() == 0;
        QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
    panel->ExportLogAs();
    ASSERT_TRUE(cancel.Acted());
    EXPECT_GT(rowsShown, 0u);
    // A count below the total shows that rows were still to come when Cancel was pressed, so the
    // export was truly interrupted.
    EXPECT_LT(rowsShown, kRows);
    EXPECT_TRUE(barRunning);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(ReadFileBytes(target), "the export before");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target.parent_path()),
                            std::filesystem::directory_iterator()),
              1); // no temporary left behind
    // The file exists on disk from before, but a cancelled Save As must not add it to the tree.
    EXPECT_EQ(Find(QStringLiteral("Big.txt"), kNodeExportedText), nullptr);
}

TEST_F(TreeCommandsTest, ALongSiteNameStillExportsAndAFolderThatCannotBeMadeIsSaid)
{
    const QString reference = QStringLiteral("Post Corrected Files\\L1.vml");
    // 300 characters of two bytes each make 600 bytes in UTF-8, well above the 255 bytes that
    // common Linux file systems allow for one name.
    const QString longSite(300, QChar(0x00e9));
    // ExportLogFiles returns the number of logs written. On success it shows no box, unlike the
    // group export started from the panel.
    EXPECT_EQ(ExportLogFiles(facade, {{QStringLiteral("G"), longSite, reference}}, true), 1);
    EXPECT_TRUE(BoxTexts().empty());
    const QString folder = ToQString(MakeSafeFileName(ToWideString(longSite)));
    EXPECT_TRUE(std::filesystem::exists(WorkingFolder() / "Exported Data" / "G" / folder.toStdString() / "L1.csv"));

    // A file where the group's folder should be.
    std::filesystem::create_directories(WorkingFolder() / "Exported Data");
    // A regular file holds the name, so the folder "Blocked/S" cannot be created beneath it.
    std::ofstream(WorkingFolder() / "Exported Data" / "Blocked") << "x";
    EXPECT_EQ(ExportLogFiles(facade, {{QStringLiteral("Blocked"), QStringLiteral("S"), reference}}, true), 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_TRUE(BoxTexts()[0].startsWith(QStringLiteral("Unable to export log."))) << BoxTexts()[0].toStdString();
}

TEST_F(TreeCommandsTest, AReferenceOutsideTheLogFoldersIsNotExported)
{
    // Two forms are accepted, a bare .vml name and one inside "Post Corrected Files". The result
    // is a relative path with forward slashes.
    EXPECT_EQ(SiteDataLogPath(QStringLiteral("Post Corrected Files\\L1.vml")),
              QStringLiteral("Post Corrected Files/L1.vml"));
    EXPECT_EQ(SiteDataLogPath(QStringLiteral("L1.vml")), QStringLiteral("L1.vml"));
    // The refused forms are a climb out of the folder, a climb after an allowed folder, an
    // absolute path, a wrong extension and an unknown folder. The second would still end inside
    // "Site Data", yet any ".." is enough to refuse it. An empty result means refused.
    for (const char* bad : {"..\\..\\secret.vml", "Post Corrected Files\\..\\x.vml", "/etc/passwd", "L1.txt",
                            "Other\\L1.vml"}) {
        EXPECT_TRUE(SiteDataLogPath(QString::fromLatin1(bad)).isEmpty()) << bad;
    }
    const int written = ExportLogFiles(facade, {{QStringLiteral("G"), QStringLiteral("S"), QStringLiteral("..\\x.vml")}}, true);
    EXPECT_EQ(written, 0);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].style & kMessageBoxIconMask, kMessageBoxIconError);
}

TEST_F(TreeCommandsTest, PastingAConnectionTwiceNumbersTheSecondCopy)
{
    // The user's text goes in literally, place-marker look-alikes too.
    for (const char16_t* name : {u"C", u"50%2", u"%1%2"}) {
        const std::string expected = "Copy of " + CWideString(name).ToUtf8();
        SCOPED_TRACE(expected);
        CConnectionParams c;
        c.name = name;
        ASSERT_EQ(Sites().AddSiteConnection(u"T", c), 0);
        ASSERT_TRUE(CopySiteConnection(QStringLiteral("T"), QString::fromStdU16String(name)));
        EXPECT_TRUE(HasCopiedConnection());
        ASSERT_TRUE(PasteSiteConnection(QStringLiteral("S")));
        // The second paste works without a new copy, so the first one must leave the copied
        // connection in place.
        ASSERT_TRUE(PasteSiteConnection(QStringLiteral("S")));
        CLocation s;
        ASSERT_EQ(Sites().GetSite(u"S", s), 0);
        ASSERT_GE(s.connections.size(), 2u);
        // Site "S" is kept across the passes and grows by two connections in each, to 2, 4 and 6.
        // The pair just pasted is therefore found from the end and not by fixed index.
        EXPECT_EQ(s.connections[s.connections.size() - 2]->name.ToUtf8(), expected);
        EXPECT_EQ(s.connections.back()->name.ToUtf8(), expected + "-1");
    }
}

TEST_F(TreeCommandsTest, ASavedConnectionASiteListsIsNotDeleted)
{
    CConnectionParams plant;
    plant.name = u"Plant";
    plant.idText = u"{P-1}";
    plant.defaultConnection = 0;
    // Settings report success with 1, while the site store calls around it report it with 0.
    ASSERT_EQ(Settings().SaveConnection(plant), 1);
    CLocation s;
    ASSERT_EQ(Sites().GetSite(u"S", s), 0);
    // A site refers to a saved connection by its id text, and this entry is what blocks the
    // delete.
    s.connectionIds.push_back(u"{P-1}");
    ASSERT_EQ(Sites().UpdateSite(s), 0);
    panel->RebuildDataTree(true);
    Select(QStringLiteral("Plant"), kNodeConnection);
    // From here on this sink receives the boxes in place of the fixture's own, and answers Yes to
    // them.
    RecordingPromptSink yes(kMessageBoxIdYes);
    EXPECT_EQ(panel->DeleteTreeItem(), 0);
    ASSERT_EQ(yes.Boxes().size(), 2u);
    // The refusal is the second box: the user is asked first, and the sites are checked only after
    // the Yes.
    EXPECT_EQ(yes.Boxes()[1].text.ToUtf8(), "Cannot delete connection since it is associated with one or more sites");
    CConnectionParams still;
    EXPECT_EQ(Settings().FindSavedConnection(u"{P-1}", still), 1);
}

TEST_F(TreeCommandsTest, ASiteDroppedOnASiteIsRefusedAndOnSiteDataLeavesItsGroup)
{
    QTreeWidgetItem* s = Find(QStringLiteral("S"), kNodeSite);
    ASSERT_NE(s, nullptr);
    // The refused drop leaves the item valid, so the same pointer serves for the second drop.
    panel->OnTreeDropItem(s, Find(QStringLiteral("T"), kNodeSite));
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], QStringLiteral("Invalid Operation"));

    panel->OnTreeDropItem(s, Find(QStringLiteral("Site Data"), kNodeSiteData));
    CLocation moved;
    ASSERT_EQ(Sites().GetSite(u"S", moved), 0);
    EXPECT_TRUE(moved.group.IsEmpty());
    // The item is looked up again because the move may have replaced the one that s points to.
    QTreeWidgetItem* item = Find(QStringLiteral("S"), kNodeSite);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ItemRecord(item->parent())->kind, kNodeSiteData);
}

TEST_F(TreeCommandsTest, DeleteActsOnlyWhileTheTreeHasTheFocus)
{
    Select(QStringLiteral("T"), kNodeSite);
    // The field is a child of the panel but lives on the stack. It is destroyed when the test body
    // ends, before TearDown deletes the panel, so it is not deleted twice.
    QLineEdit field(panel.get());
    field.show();
    field.setFocus();
    // Answering Yes means that a delete started by mistake would go through and show up in the
    // store, not just in the list of boxes.
    RecordingPromptSink yes(kMessageBoxIdYes);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // False means the key was not consumed and goes on to the field, where Delete edits text.
    EXPECT_FALSE(panel->PreTranslateMessage(&field, &press));
    EXPECT_TRUE(yes.Boxes().empty());
    CLocation t;
    EXPECT_EQ(Sites().GetSite(u"T", t), 0);
}

TEST_F(TreeCommandsTest, TheCommandStatesFollowTheKind)
{
    const MyDataCommandStates site = CommandStatesForKind(kNodeSite, false, true);
    EXPECT_TRUE(site.deleteItem && site.exportCsv && site.paste);
    EXPECT_FALSE(site.newSite);
    const MyDataCommandStates connection = CommandStatesForKind(kNodeConnection, true, false);
    EXPECT_TRUE(connection.deleteItem);
    EXPECT_FALSE(connection.connect);
    // The last argument is true here as it was for the site, yet paste stays off: the kind has the
    // final say.
    const MyDataCommandStates home = CommandStatesForKind(kNodeHome, false, true);
    EXPECT_FALSE(home.deleteItem || home.newSite || home.paste);
    Select(QStringLiteral("S"), kNodeSite);
    // The checks above use the pure function; this one shows that the panel passes the states on
    // to the view.
    panel->UpdateCommandStates(kNodeSite);
    EXPECT_TRUE(view.deleteEnabled);
    EXPECT_TRUE(view.exportCsvEnabled);
}

} // namespace
