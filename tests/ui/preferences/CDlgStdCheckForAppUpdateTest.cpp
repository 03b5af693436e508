/*
 * Tests the update check from end to end against a local FTP server: the dialog fetches a signed
 * list, picks the entry for its application id, offers a newer version, downloads the installer,
 * compares its hash with the list and hands it to the desktop opener. The fixture builds the
 * server's files with a key pair of its own and gives the public key to the dialog. The tests
 * replace the dialog's timer by calling its handler until the check stops, and answer its boxes
 * through a recording sink. A test changes the server's files or the settings before the check,
 * and then looks at the boxes and at the files left in the CABs folder.
 */
#include "ui/preferences/CDlgStdCheckForAppUpdate.h"

#include "controls/ControlIds.h"
#include "foundation/CRegistryKey.h"
#include "peers/FtpServerPeer.h"
#include "platform/SignatureCheck.h"
#include "sitedb/UpdateSettings.h"
#include "support/MyDataTestSupport.h"
#include "support/ScopedLanguage.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sodium.h>

#include <fstream>
#include <sys/stat.h>

namespace {

constexpr const char16_t* kDefaultPassword = u"Bol-Kern Tramsile Obverak";

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are for the comparisons. A file that cannot be opened
    // reads as empty.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    // The folder is made here because some tests put a file into CABs before the dialog has run.
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so the file is complete and closed when this statement ends.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Holds the server's root, the signing keys, the server and a stub desktop opener. The default
// state is a correctly signed list that offers an installer whose hash matches, and a test spoils
// one part of it.
class UpdateCheckTest : public MyDataTest
{
protected:
    void SetUp() override
    {
        MyDataTest::SetUp();
        // sodium_init gives 0 the first time and 1 when the library is already set up, so both
        // count as success. It has to come before the key pair is made.
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(m_publicKey.data(), m_secretKey);
        // The installer and its hash in the list come from the same bytes, so the two agree until
        // a test rewrites one of them.
        WriteInstaller(m_installer);
        WriteList("TarnixFTPSiteMap.txt", ListText(Sha256(m_installer)));
        // A stub desktop opener that records what it was given.
        std::filesystem::create_directories(m_bin);
        // The script writes to a .part file and then renames it. A test that waits for the log to
        // exist therefore cannot read a half-written one.
        WriteFile(m_bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + m_openerLog.string() +
                                          ".part\"\n"
                                          "mv \"" +
                                          m_openerLog.string() + ".part\" \"" + m_openerLog.string() +
                                          "\"\n");
        ::chmod((m_bin / "xdg-open").c_str(), 0755);
    }
    void TearDown() override
    {
        // The server is stopped before the settings are removed and the base class clears up.
        m_peer.Stop();
        for (RegistryRoot root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            CRegistryKey key;
            // Opening fails where a test made no key under this root, and then there is nothing to
            // remove. Deleting the values keeps one test's server, list name or folder from being
            // read by the next.
            if (key.Open(root, kUpdateSettingsKey, KEY_ALL_ACCESS) == ERROR_SUCCESS) {
                for (const char16_t* name :
                     {u"WebUpdateServer", u"WebUpdateFileName", u"WebUpdateDirectory"}) {
                    key.DeleteValue(name);
                }
            }
        }
        MyDataTest::TearDown();
    }

    static std::string Sha256(const std::string& bytes)
    {
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        // Two hexadecimal digits for each digest byte and one place for the closing zero: 32 bytes
        // need 65 characters.
        char hex[sizeof digest * 2 + 1];
        sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
        return hex;
    }

    static std::string ListText(const std::string& sha)
    {
        return "[CDE Version] 2\r\n"
               "[CDE Begin]\r\n[AppName] Velmora\r\n[AppId] 10\r\n[Package Ver] 9.9.9.9\r\n"
               "[Package FileName] velmora-9.9.9.9.deb\r\n[Package Dir] Velmora\r\n[Package SHA256] " +
               sha +
               "\r\n[CDE End]\r\n"
               "[CDE Begin]\r\n[AppId] 10\r\n[Package Ver] 9.9.9.10\r\n[Package FileName] later.deb\r\n[CDE "
               "End]\r\n"
               "[CDE Begin]\r\n[AppId] 11\r\n[Package Ver] 99.0.0.0\r\n[Package FileName] other.deb\r\n[CDE "
               "End]\r\n";
    }

    void WriteInstaller(const std::string& bytes)
    {
        WriteFile(m_root.Path() / "Software/Velmora/velmora-9.9.9.9.deb", bytes);
    }

    // The list and its signature, made with the key given (the test's own by default).
    void WriteList(const std::string& name, const std::string& text, const unsigned char* secretKey = nullptr)
    {
        std::string signature(crypto_sign_BYTES, '\0');
        // The signature covers the exact bytes of the text, line ends included, and is written as
        // raw bytes in a .sig file beside the list. The null means that the signature's length is
        // not asked for.
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                             secretKey ? secretKey : m_secretKey);
        WriteFile(m_root.Path() / "Software" / name, text);
        WriteFile(m_root.Path() / "Software" / (name + ".sig"), signature);
    }

    // A rate of 0 is used by the tests that need no slow transfer, and garbledListing makes the
    // folder listing unreadable. The server's address is stored only after the start, because it
    // is not known before.
    void StartServer(int bytesPerSecond = 0, bool garbledListing = false)
    {
        std::string error;
        ASSERT_TRUE(
            m_peer.Start(m_root.Path(), "Bol-Kern Tramsile Obverak", error, bytesPerSecond, garbledListing))
            << error;
        SetValue(HKEY_CURRENT_USER, u"WebUpdateServer", CWideString::FromUtf8(m_peer.Address()));
    }

    static void SetValue(RegistryRoot root, const char16_t* name, const CWideString& value)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(root, kUpdateSettingsKey), ERROR_SUCCESS);
        // A text without a buffer is stored as an empty value instead of passing null on.
        ASSERT_EQ(key.SetStringValue(name, value.GetBuffer() ? value.GetBuffer() : u""), ERROR_SUCCESS);
    }

    void Prepare(CDlgStdCheckForAppUpdate& dialog, const char* version = "5.1.9.9")
    {
        // The id matches two entries of the default list, and the default version is older than
        // the one offered there. Without the fixture's public key the dialog could not accept the
        // list's signature.
        dialog.SetApplicationId(10);
        dialog.SetCurrentVersion(QString::fromLatin1(version));
        dialog.SetListPublicKey(m_publicKey);
    }

    // Start, then ticks until the check stops or the dialog ends (a guard, not a time).
    static void RunCheck(CDlgStdCheckForAppUpdate& dialog)
    {
        dialog.OnStart();
        // The timer is looked up after the start and only read for its state. No event loop runs
        // here, so the ticks come from the calls below.
        QTimer* timer = dialog.findChild<QTimer*>();
        for (int tick = 0; tick < 2000 && timer->isActive(); ++tick) {
            dialog.OnTimer(CDlgStdCheckForAppUpdate::kTimerId);
        }
        ASSERT_FALSE(timer->isActive());
    }

    std::filesystem::path Cabs() const { return WorkingFolder() / "CABs"; }

    std::vector<std::string> CabsNames() const
    {
        std::vector<std::string> names;
        // A folder that was not made gives the same empty result as a folder without files.
        if (std::filesystem::exists(Cabs())) {
            for (const auto& entry : std::filesystem::directory_iterator(Cabs())) {
                names.push_back(entry.path().filename().string());
            }
        }
        // A directory is read in no fixed order, so the names are sorted to be compared with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Box texts in the order shown, from this fixture's sink (it answers Yes).
    std::vector<QString> BoxTexts() const
    {
        std::vector<QString> texts;
        for (const MessageBoxRequest& box : prompts.Boxes()) {
            texts.push_back(QString::fromStdString(box.text.ToUtf8()));
        }
        return texts;
    }

    // It answers Yes, so a check runs through both questions to the end unless a test puts another
    // sink in front of it.
    RecordingPromptSink prompts{kMessageBoxIdYes};
    TempDir m_root;
    FtpServerPeer m_peer;
    platform::Ed25519PublicKey m_publicKey{};
    unsigned char m_secretKey[crypto_sign_SECRETKEYBYTES] = {};
    // 300013 bytes of one letter with a different ending, so a transfer that loses its last part
    // changes the hash.
    std::string m_installer = std::string(300000, 'i').append("installer end");
    std::filesystem::path m_bin = m_temp.Path() / "bin";
    std::filesystem::path m_openerLog = m_temp.Path() / "opener.txt";
    // The stub's folder comes first in PATH, so its xdg-open is found before one installed on the
    // machine.
    ScopedEnvironment m_path{"PATH", (m_temp.Path() / "bin").string() + ":" + std::getenv("PATH")};
};

TEST_F(UpdateCheckTest, DownloadsTheVerifiedInstallerBesideAnotherFileOfItsName)
{
    WriteFile(Cabs() / "velmora-9.9.9.9.deb", "someone else's file");
    StartServer();
    CDlgStdCheckForAppUpdate dialog;
    Prepare(dialog);
    RunCheck(dialog);

    EXPECT_EQ(BoxTexts(), (std::vector<QString>{"A newer version 9.9.9.9 is available. Download now?",
                                                "The installer was successfully downloaded.  Install now?"}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.HasVerifiedInstaller());
    // The other file keeps its name and the download gets (1) added before the extension. It sorts
    // first because a bracket comes before a full stop.
    EXPECT_EQ(CabsNames(), (std::vector<std::string>{"TarnixFTPSiteMap.txt", "velmora-9.9.9.9(1).deb",
                                                     "velmora-9.9.9.9.deb"}));
    EXPECT_EQ(ReadFile(Cabs() / "velmora-9.9.9.9.deb"), "someone else's file");
    const std::filesystem::path installer = Cabs() / "velmora-9.9.9.9(1).deb";
    EXPECT_EQ(dialog.GetInstallerPath().toStdString(), installer.string());
    EXPECT_EQ(ReadFile(installer), m_installer);
    // The downloaded package must not be marked as executable; it is given to the opener as a
    // document.
    EXPECT_EQ(std::filesystem::status(installer).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);

    ASSERT_TRUE(dialog.LaunchInstaller());
    // The opener runs as a separate process, so its log may appear some time after the launch has
    // returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(m_openerLog); }, 60000));
    // The log has one line for each argument, so this also shows that the path was the only one.
    EXPECT_EQ(ReadFile(m_openerLog), installer.string() + "\n");
}

TEST_F(UpdateCheckTest, AnInstallerAlreadyThereWithTheListedHashIsReused)
{
    // The content matches the listed hash, unlike in the test with the foreign file, so no second
    // copy with (1) may appear.
    WriteFile(Cabs() / "velmora-9.9.9.9.deb", m_installer);
    StartServer();
    CDlgStdCheckForAppUpdate dialog;
    Prepare(dialog);
    RunCheck(dialog);
    EXPECT_TRUE(dialog.HasVerifiedInstaller());
    EXPECT_EQ(CabsNames(), (std::vector<std::string>{"TarnixFTPSiteMap.txt", "velmora-9.9.9.9.deb"}));
    EXPECT_EQ(dialog.GetInstallerPath().toStdString(), (Cabs() / "velmora-9.9.9.9.deb").string());
}

TEST_F(UpdateCheckTest, AnotherListNameStillLandsUnderTheDefaultName)
{
    WriteList("other.txt", ListText(Sha256(m_installer)));
    // The default list is removed from the server, so a check that ignored the setting would find
    // nothing to download.
    std::filesystem::remove(m_root.Path() / "Software/TarnixFTPSiteMap.txt");
    SetValue(HKEY_LOCAL_MACHINE, u"WebUpdateFileName", CWideString(u"other.txt"));
    StartServer();
    // This sink is made after the fixture's and takes its place, so the offer of the new version
    // is answered with No.
    RecordingPromptSink no(kMessageBoxIdNo);
    CDlgStdCheckForAppUpdate dialog;
    Prepare(dialog);
    RunCheck(dialog);
    EXPECT_EQ(no.Boxes().size(), 1u);
    // The server's name for the list does not carry over to the local file. The installer is
    // missing because the offer was declined.
    EXPECT_EQ(CabsNames(), (std::vector<std::string>{"TarnixFTPSiteMap.txt"}));
    EXPECT_TRUE(FindControl<QPushButton>(&dialog, CDlgStdCheckForAppUpdate::kStartId)->isEnabled());
    EXPECT_FALSE(dialog.HasVerifiedInstaller());
}

TEST_F(UpdateCheckTest, AnInstallerChangedOnTheServerIsDeleted)
{
    std::string changed = m_installer;
    // One flipped bit turns an i into an h. The length stays the same, so only the hash can tell
    // the difference.
    changed[1000] ^= 1;
    WriteInstaller(changed);
    StartServer();
    CDlgStdCheckForAppUpdate dialog;
    Prepare(dialog);
    RunCheck(dialog);
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(BoxTexts()[1], "The install file failed its signature check.");
    // The rejected download is removed, while the list that passed its own check stays.
    EXPECT_EQ(CabsNames(), (std::vector<std::string>{"TarnixFTPSiteMap.txt"}));
    EXPECT_FALSE(dialog.HasVerifiedInstaller());
}

// The three ways in which a list can fail: altered after signing, signed by a stranger's key, or
// without a signature file.
enum class ListFault
{
    ByteChanged,
    OtherKey,
    NoSignature
};

class UpdateListFaults : public UpdateCheckTest, public ::testing::WithParamInterface<ListFault>
{
};

TEST_P(UpdateListFaults, AListThatFailsItsSignatureIsNeverRead)
{
    const std::string text = ListText(Sha256(m_installer));
    if (GetParam() == ListFault::OtherKey) {
        platform::Ed25519PublicKey otherPublic;
        unsigned char otherSecret[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(otherPublic.data(), otherSecret);
        // List and signature agree with each other here, but not with the public key that the
        // dialog was given.
        WriteList("TarnixFTPSiteMap.txt", text, otherSecret);
    } else if (GetParam() == ListFault::ByteChanged) {
        std::string changed = text;
        // Character 40 is the V of the first application name, which becomes a W. The signature
        // file from the set-up stays, so it no longer fits the text.
        changed[40] ^= 1;
        WriteFile(m_root.Path() / "Software/TarnixFTPSiteMap.txt", changed);
    } else {
        std::filesystem::remove(m_root.Path() / "Software/TarnixFTPSiteMap.txt.sig");
    }
    StartServer();
    CDlgStdCheckForAppUpdate dialog;
    Prepare(dialog);
    RunCheck(dialog);
    // One box means that no version was offered. The list is deleted too, so a later step cannot
    // read it from CABs.
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{"The site map file failed its signature check."}));
    EXPECT_TRUE(CabsNames().empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, UpdateListFaults,
                         ::testing::Values(ListFault::ByteChanged, ListFault::OtherKey,
                                           ListFault::NoSignature));

TEST_F(UpdateCheckTest, AnInstallerChangedBeforeItStartsIsNotHandedOn)
{
    StartServer();
    CDlgStdCheckForAppUpdate dialog;
    Prepare(dialog);
    RunCheck(dialog);
    ASSERT_TRUE(dialog.HasVerifiedInstaller());
    // One byte is added after the check had accepted the file, so the launch has to compare the
    // hash again and not rely on the earlier result.
    WriteFile(dialog.GetInstallerPath().toStdString(), m_installer + "x");
    EXPECT_FALSE(dialog.LaunchInstaller());
    ASSERT_EQ(BoxTexts().size(), 3u);
    // The code is printed in decimal here. It is 81140006 in hexadecimal, next in form to the
    // codes in the site map messages.
    EXPECT_EQ(BoxTexts()[2],
              "Failed to launch installation with EC: 2165571590. You will have perform install "
              "manually");
    EXPECT_FALSE(std::filesystem::exists(m_openerLog));
}

TEST_F(UpdateCheckTest, AClosedPortAndAMissingFolderStopWithTheirCodes)
{
    StartServer();
    const std::string address = m_peer.Address();
    // The stored address still points to the stopped server, so the connection fails with the
    // first code.
    m_peer.Stop();
    {
        CDlgStdCheckForAppUpdate dialog;
        Prepare(dialog);
        RunCheck(dialog);
    }
    StartServer();
    // The server answers this time but has no such folder, which gives the second code. The
    // setting is removed again in TearDown.
    SetValue(HKEY_LOCAL_MACHINE, u"WebUpdateDirectory", CWideString(u"Nowhere"));
    {
        CDlgStdCheckForAppUpdate dialog;
        Prepare(dialog);
        RunCheck(dialog);
    }
    // Both dialogs report to the same sink, so the boxes stand in the order of the two runs.
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{"Failed to download site map - Error: 81140002",
                                                "Failed to download site map - Error: 81140003"}));
    EXPECT_TRUE(CabsNames().empty());
}

TEST_F(UpdateCheckTest, NoFileToDownloadIntoStopsWithTheDownloadCodeBeforeAnyTransfer)
{
    StartServer();
    // A folder in which no file can be made, not even by root.
    std::filesystem::create_directories(WorkingFolder());
    // The link makes CABs an existing folder, so the step that fails is creating the file and not
    // the folder.
    std::filesystem::create_directory_symlink("/proc", Cabs());
    CDlgStdCheckForAppUpdate dialog;
    Prepare(dialog);
    RunCheck(dialog);
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{"Failed to download site map - Error: 81140005"}));
    // After a failed check the user has to be able to try again or to leave, so both buttons are
    // usable.
    EXPECT_TRUE(FindControl<QPushButton>(&dialog, CDlgStdCheckForAppUpdate::kStartId)->isEnabled());
    EXPECT_TRUE(FindControl<QPushButton>(&dialog, 1)->isEnabled());
}

// The stop with its code reads in the language the program speaks.
TEST_F(UpdateCheckTest, TheStopWithItsCodeReadsInTheLanguage)
{
    StartServer();
    std::filesystem::create_directories(WorkingFolder());
    std::filesystem::create_directory_symlink("/proc", Cabs());
    const std::pair<TestLanguage, const char*> cases[] = {
        {{5, u',', "German"}, "Die Update-Liste konnte nicht heruntergeladen werden - Fehler: 81140005"},
        {{14, u',', "Russian"}, "Не удалось загрузить список обновлений - ошибка: 81140005"},
        {{3, u',', "Portuguese"}, "Falha no download da lista de atualizações - Erro: 81140005"},
    };
    for (const auto& [language, shown] : cases) {
        // The language is set before the dialog is built and stays until this case's dialog is
        // gone.
        const ScopedLanguage scoped(language);
        CDlgStdCheckForAppUpdate dialog;
        Prepare(dialog);
        RunCheck(dialog);
        ASSERT_FALSE(BoxTexts().empty()) << language.name;
        // The sink keeps the boxes of the earlier languages, so the last one belongs to this run.
        EXPECT_EQ(BoxTexts().back().toStdString(), shown) << language.name;
    }
}

// The dialog's own texts and its outcome read in the language too, not in English.
TEST_F(UpdateCheckTest, TheDialogAndItsOutcomeReadInTheLanguage)
{
    WriteList("TarnixFTPSiteMap.txt",
              "[CDE Version] 1\n[CDE Begin]\n[AppId] 10\n[Package Ver] 5.9.0.0\n[CDE End]\n");
    StartServer();
    struct Shown
    {
        TestLanguage language;
        const char* title;
        const char* listLabel;
        const char* outcome;
    };
    const Shown cases[] = {
        {{5, u',', "German"},
         "Nach Updates suchen",
         "Im Internet wird nach einer neueren Version gesucht...",
         "Es sind keine neuen Updates verfügbar."},
        {{14, u',', "Russian"},
         "Проверка обновлений",
         "Поиск новой версии в Интернете...",
         "Новых обновлений нет."},
        {{1, u'.', "Japanese"},
         "更新の確認",
         "新しいバージョンを Web で確認しています...",
         "新しい更新はありません。"},
    };
    for (const Shown& shown : cases) {
        const ScopedLanguage scoped(shown.language);
        CDlgStdCheckForAppUpdate dialog;
        Prepare(dialog, "5.10.0.0");
        EXPECT_EQ(dialog.windowTitle().toStdString(), shown.title) << shown.language.name;
        // The label is looked for among the texts of all labels, so the test does not depend on
        // its id, and a failure prints what was there.
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            labels << label->text();
        }
        EXPECT_TRUE(labels.contains(QString::fromUtf8(shown.listLabel))) << labels.join(" | ").toStdString();
        RunCheck(dialog);
        ASSERT_FALSE(BoxTexts().empty()) << shown.language.name;
        EXPECT_EQ(BoxTexts().back().toStdString(), shown.outcome) << shown.language.name;
    }
}

TEST_F(UpdateCheckTest, AnUnreadableListingIsSaidAndTheDownloadsGoOn)
{
    StartServer(0, true);
    CDlgStdCheckForAppUpdate dialog;
    Prepare(dialog);
    RunCheck(dialog);

    const std::vector<QString> boxes = BoxTexts();
    // The size is asked for twice, for the list and for the installer. Each failure is reported
    // before the matching download goes on, so the error boxes are the first and the third.
    ASSERT_EQ(boxes.size(), 4u);
    for (const size_t sizeBox : {0u, 2u}) {
        EXPECT_TRUE(boxes[sizeBox].startsWith("Unexpected error getting file size:\n"))
            << boxes[sizeBox].toStdString();
        // The box must hold more than its fixed first line, so the reason is shown as well.
        EXPECT_GT(boxes[sizeBox].size(), QString("Unexpected error getting file size:\n").size());
        EXPECT_EQ(prompts.Boxes()[sizeBox].style & kMessageBoxIconMask, kMessageBoxIconError);
    }
    EXPECT_EQ(boxes[1], "A newer version 9.9.9.9 is available. Download now?");
    EXPECT_EQ(boxes[3], "The installer was successfully downloaded.  Install now?");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.HasVerifiedInstaller());
}

TEST_F(UpdateCheckTest, AVersionComparedFieldByFieldIsNotNewer)
{
    // Compared field by field, 9 is less than 10 and the listed version is older. A comparison as
    // text would put 5.9 after 5.10 and offer it.
    WriteList("TarnixFTPSiteMap.txt",
              "[CDE Version] 1\n[CDE Begin]\n[AppId] 10\n[Package Ver] 5.9.0.0\n[CDE End]\n");
    StartServer();
    CDlgStdCheckForAppUpdate dialog;
    Prepare(dialog, "5.10.0.0");
    RunCheck(dialog);
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{"No new updates are available."}));
    EXPECT_TRUE(FindControl<QPushButton>(&dialog, CDlgStdCheckForAppUpdate::kStartId)->isEnabled());
    EXPECT_TRUE(FindControl<QPushButton>(&dialog, 1)->isEnabled());
}

TEST_F(UpdateCheckTest, CancelDuringTheDownloadJoinsTheWorkerAndLeavesNoFile)
{
    // Four mebibytes at 64 kibibytes a second take about a minute, so the transfer is still
    // running when it is cancelled.
    WriteInstaller(std::string(4 << 20, 'b'));
    StartServer(64 * 1024);
    CDlgStdCheckForAppUpdate dialog;
    Prepare(dialog);
    dialog.OnStart();
    // Ticks until the installer download is running.
    auto* progress = FindControl<QProgressBar>(&dialog, CDlgStdCheckForAppUpdate::kInstallerProgressId);
    // The first box is the offer of the new version, which the sink accepts. The list has been
    // fetched and checked by then.
    for (int tick = 0; tick < 2000 && prompts.Boxes().empty(); ++tick) {
        dialog.OnTimer(CDlgStdCheckForAppUpdate::kTimerId);
    }
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    dialog.OnTimer(CDlgStdCheckForAppUpdate::kTimerId);
    // The folder is looked at right after this call, so the transfer has to be ended and its
    // partial file removed before it returns.
    dialog.reject();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Cancelling is no failure, so no message is added to the offer.
    EXPECT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_LT(progress->value(), 100);
    EXPECT_EQ(CabsNames(), (std::vector<std::string>{"TarnixFTPSiteMap.txt"}));
    EXPECT_FALSE(dialog.HasVerifiedInstaller());
}

TEST(UpdateCheckPercentage, IsTruncatedAndCapped)
{
    EXPECT_EQ(CDlgStdCheckForAppUpdate::DownloadPercentage(50, 200), 25);
    // More bytes than announced would give 150, which a progress bar cannot show, so the result is
    // held at 100.
    EXPECT_EQ(CDlgStdCheckForAppUpdate::DownloadPercentage(300, 200), 100);
    // An unknown size of 0 gives 0 and must not be divided by.
    EXPECT_EQ(CDlgStdCheckForAppUpdate::DownloadPercentage(300, 0), 0);
    // A third is 33.3 and loses its fraction.
    EXPECT_EQ(CDlgStdCheckForAppUpdate::DownloadPercentage(1, 3), 33);
}

} // namespace
