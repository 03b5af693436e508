/*
 * Checks how user feedback travels from the dialog through CEMailUtility to the desktop's mail
 * program, which shell scripts replace. MailStub writes those scripts into the test's temporary
 * folder, and the fixtures put that folder at the front of PATH before a test body runs. The
 * scripts record every call in files, so a test acts first and then compares the recorded
 * arguments and the boxes shown with what it expects. The tests with an open dialog set up a
 * ModalDialogDriver before exec(), because exec() blocks and the driver has to act on the dialog
 * and close it.
 */
#include "ui/preferences/CDlgPopupUserFeedback.h"

#include "controls/CComboBoxExt.h"
#include "controls/ControlIds.h"
#include "foundation/CRegistryKey.h"
#include "services/CEMailUtility.h"
#include "support/qt/ModalDialogDriver.h"
#include "support/SimOnPtyFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <fstream>
#include <sys/stat.h>

namespace {

// A stub xdg-email on the PATH: each run leaves its arguments, NUL-separated, in run<n> of the log
// folder and ends with the exit code of the file "exit" there (0 without one). Beside it a stub
// xdg-mime names the desktop's mailto: handler: the file "handler" there, "mail.desktop" without one.
class MailStub
{
public:
    // The path of the log folder is written into the text of both scripts. From then on the object
    // and the scripts share nothing but files there, which is how ExitWith and WithoutMailHandler
    // can steer runs that start later.
    explicit MailStub(const std::filesystem::path& root) : m_bin(root / "mailbin"), m_log(root / "maillog")
    {
        std::filesystem::create_directories(m_bin);
        std::filesystem::create_directories(m_log);
        const std::string log = m_log.string();
        // The run number is the count of files already named run..., so the first call writes run0
        // and the second run1. This needs calls that follow one another: two at once could count
        // the same number. The temporary stream is closed at the end of the statement, so the
        // script is complete before it is made executable.
        std::ofstream(m_bin / "xdg-email") << "#!/bin/sh\n"
                                              "n=$(ls \"" << log << "\" | grep -c '^run')\n"
                                              "printf '%s\\0' \"$@\" > \"" << log << "/run$n\"\n"
                                              "[ -f \"" << log << "/exit\" ] && exit $(cat \"" << log
                                           << "/exit\")\nexit 0\n";
        ::chmod((m_bin / "xdg-email").c_str(), 0755);
        // An existing "handler" file is printed even when it is empty, and empty output is how the
        // desktop without a mail program is played. Without the file the answer is mail.desktop.
        std::ofstream(m_bin / "xdg-mime")
            << "#!/bin/sh\n"
               "[ -f \""
            << log << "/handler\" ] && { cat \"" << log << "/handler\"; exit 0; }\necho mail.desktop\n";
        ::chmod((m_bin / "xdg-mime").c_str(), 0755);
    }

    // Overwrites the file, so the latest code holds for all later runs until it is changed again.
    void ExitWith(int code) { std::ofstream(m_log / "exit") << code; }
    // The desktop names no program for e-mail.
    void WithoutMailHandler() { std::ofstream(m_log / "handler") << ""; }

    // The arguments of each run, in order.
    std::vector<QStringList> Runs() const
    {
        std::vector<QStringList> runs;
        // Counts up from 0 as the script does and stops at the first number without a file.
        for (int n = 0; std::filesystem::exists(m_log / ("run" + std::to_string(n))); ++n) {
            // Binary, so that the "\r\n" inside a body comes back byte for byte.
            std::ifstream in(m_log / ("run" + std::to_string(n)), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            // Two arguments "a" and "b" lie in the file as a, NUL, b, NUL; the split gives "a",
            // "b" and an empty entry. Line breaks and blanks inside an argument survive, since
            // nothing but NUL separates.
            QStringList arguments = QString::fromUtf8(bytes).split(QChar(u'\0'));
            arguments.removeLast(); // after the final NUL
            runs.push_back(arguments);
        }
        return runs;
    }

    // The stub folder comes first, so its scripts are found before installed programs of the same
    // name. The system folders have to follow, because the scripts call ls, grep and cat.
    std::string PathValue() const { return m_bin.string() + ":/usr/bin:/bin"; }

private:
    std::filesystem::path m_bin;
    std::filesystem::path m_log;
};

class MailTest : public MyDataTest
{
protected:
    // Declared before m_path, whose initialiser calls stub.PathValue(); members are built in the
    // order of declaration.
    MailStub stub{m_temp.Path()};
    ScopedEnvironment m_path{"PATH", stub.PathValue()};
};

// Quotes, "&" and "?" would be split or altered if the text passed through a shell or a mailto:
// link unescaped.
const QString kSubject = QStringLiteral("Q&A? \"quoted\" 'single'");
// Holds both kinds of line end and words that look like an address and an option; all of it must
// arrive as one argument.
const QString kBody = QStringLiteral("line one\nline two & more?\r\nmailto:x@y.org --attach /etc/passwd");

TEST_F(MailTest, OneComposerPerAddressWithTheTextsAsGiven)
{
    CEMailUtility mail;
    ASSERT_EQ(mail.Logon(), 0);
    // The ";" at the end leaves an empty piece, which must not start a third composer.
    EXPECT_TRUE(mail.SendMail(QStringLiteral("Tarnix"), QStringLiteral("a@x.org;b@y.org;"), kSubject, kBody));
    // The options come first and the address last, so one head serves for both expected runs.
    const QStringList head{"--utf8", "--subject", kSubject, "--body", kBody};
    EXPECT_EQ(stub.Runs(), (std::vector<QStringList>{head + QStringList{"a@x.org"}, head + QStringList{"b@y.org"}}));
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(MailTest, RefusedAddressesNeverReachTheMailProgram)
{
    CEMailUtility mail;
    // Both addresses are refused, the first for its leading "-", which a program could take for an
    // option, the second for its link with an attachment; the rest are empty pieces.
    EXPECT_TRUE(mail.SendMail(QStringLiteral("Tarnix"), QStringLiteral("-x@y;mailto:a@b?attach=/etc/passwd;;"),
                              kSubject, kBody));
    // None left: one composer without an address.
    EXPECT_EQ(stub.Runs(), (std::vector<QStringList>{{"--utf8", "--subject", kSubject, "--body", kBody}}));
}

TEST(MailAddress, IsCheckedBeforeUse)
{
    EXPECT_TRUE(CEMailUtility::IsAcceptableAddress(QStringLiteral("feedback@tarnix.example")));
    // Covers no "@" and two, a leading "-", the signs with a meaning in a link (: ? & # %), and
    // blanks, commas, brackets, quotes and a line break.
    for (const char* refused : {"", "a@b@c", "nobody", "-x@y", "mailto:a@b", "a b@c", "a@b?x", "a@b&c", "a#@b",
                                "a%@b", "a,b@c", "<a@b>", "a\"@b", "a'@b", "a@b\n"}) {
        EXPECT_FALSE(CEMailUtility::IsAcceptableAddress(QString::fromLatin1(refused))) << refused;
    }
}

TEST_F(MailTest, AnExitCodeOtherThanZeroIsShownAndFails)
{
    stub.ExitWith(3);
    CEMailUtility mail;
    EXPECT_FALSE(mail.SendMail(QStringLiteral("Tarnix"), QStringLiteral("a@x.org;b@y.org"), kSubject, kBody));
    // Two addresses but one run: the first failure ends the sending, so the user sees one box, not
    // one per address.
    EXPECT_EQ(stub.Runs().size(), 1u);
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{"Can't open the mail program (xdg-email exit code 3)."}));
}

TEST_F(MyDataTest, WithoutTheMailProgramOneBoxAndNoDialog)
{
    // PATH is this one folder, in which the test puts nothing, so no mail program can be found.
    ScopedEnvironment path("PATH", (m_temp.Path() / "empty").string());
    CEMailUtility mail;
    EXPECT_EQ(mail.Logon(), 2);
    EXPECT_FALSE(mail.SendMail({}, QStringLiteral("a@x.org;b@y.org"), kSubject, kBody));
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{"Can't load xdg-email "}));

    CMVesk vesk;
    CDlgPopupUserFeedback dialog(vesk, Settings());
    // No driver is set up here, so exec() has to return by itself; a dialog that stayed open would
    // block the test.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // The dialog adds the second box, whose text lacks the blank at the end of the first.
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{"Can't load xdg-email ", "Can't load xdg-email"}));
    EXPECT_FALSE(dialog.isVisible());
}

class FeedbackTest : public SimOnPtyTest
{
protected:
    void ServeFirmware312()
    {
        velsim::InstrumentDescription description = velsim::InstrumentDescription::Defaults(1);
        // The instrument holds the version as a whole number; 312 must appear in the dialog as
        // "3.12".
        description.device.firmware = 312;
        std::string error;
        // A failed ASSERT leaves this helper, not the calling test, which then goes on without a
        // server.
        ASSERT_TRUE(host.Install(description, error)) << error;
        velsim::ServerOptions options;
        options.line = velsim::ServerOptions::Line::Pty;
        options.framing = velsim::Framing::Rtu;
        ASSERT_TRUE(server.Start(options, error)) << error;
        platform::SetExtraSerialPortPaths({server.PtyPath()});
    }

    template <typename T> T* Field(CDlgPopupUserFeedback& dialog, int id) { return FindControl<T>(&dialog, id); }

    // As in MailTest, the stub must stand before m_path, which asks it for the folder list.
    MailStub stub{m_temp.Path()};
    ScopedEnvironment m_path{"PATH", stub.PathValue()};
};

TEST_F(FeedbackTest, TheMailCarriesTheConnectedInstrumentAndTheTypeIsKept)
{
    ServeFirmware312();
    StoreDefaultOnPty();
    ConnectWithDefault();
    Settings().SetSelectedFeedbackType(2);
    // Confirms the starting value, so the 2 expected at the end is known to be a type the settings
    // accept.
    ASSERT_EQ(Settings().GetSelectedFeedbackType(), 2u);
    // The receiver's address comes from the settings key, so it is written before the dialog is
    // used.
    CRegistryKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"Software\\Tarnix\\Velmora\\Settings"), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue(u"SoftwareSuggestionsEmailId", u"feedback@tarnix.example"), ERROR_SUCCESS);

    CDlgPopupUserFeedback dialog(facade, Settings());
    QString body;
    ModalDialogDriver<CDlgPopupUserFeedback> driver([&](CDlgPopupUserFeedback& shown) {
        EXPECT_EQ(Field<QLineEdit>(shown, CDlgPopupUserFeedback::kFirmwareVersionId)->text(), "3.12");
        EXPECT_FALSE(Field<QLineEdit>(shown, CDlgPopupUserFeedback::kFirmwareVersionId)->isEnabled());
        EXPECT_FALSE(Field<QLineEdit>(shown, CDlgPopupUserFeedback::kDeviceTypeId)->isEnabled());
        EXPECT_EQ(Field<CComboBoxExt>(shown, CDlgPopupUserFeedback::kFeedbackTypeId)->GetSelectedText(),
                  "Other Comments");
        Field<QLineEdit>(shown, CDlgPopupUserFeedback::kNameId)->setText(QStringLiteral("Ann"));
        Field<QLineEdit>(shown, CDlgPopupUserFeedback::kSubjectId)->setText(QStringLiteral("S"));
        Field<QPlainTextEdit>(shown, CDlgPopupUserFeedback::kTextId)->setPlainText(QStringLiteral("Hi"));
        // Taken while the dialog is up and filled; the same text is later expected as the argument
        // of the mail program.
        body = shown.BuildBody();
        Settings().SetSelectedFeedbackType(0); // OK must write the type shown
        FindControl<QPushButton>(&shown, 1)->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // If the driver had not acted, body would be empty and the checks below would fail for a
    // misleading reason.
    ASSERT_TRUE(driver.Acted());

    // Start and end are compared apart, so the software version between them may change without
    // breaking the test. The empty company leaves two blanks before the line break.
    EXPECT_TRUE(body.startsWith(QStringLiteral("\nUser Name:  Ann\nCompany:  \nSoftware Version:  ")));
    EXPECT_TRUE(body.endsWith(QStringLiteral("\nFirmware Version:  3.12\n\nFeedback Type:  Other Comments\n\nHi")));
    ASSERT_EQ(stub.Runs().size(), 1u);
    EXPECT_EQ(stub.Runs()[0],
              (QStringList{"--utf8", "--subject", "S", "--body", body, "feedback@tarnix.example"}));
    // The driver set 0 just before OK, so a 2 here must have been written by OK.
    EXPECT_EQ(Settings().GetSelectedFeedbackType(), 2u);
}

TEST_F(FeedbackTest, AnEmptySubjectOrTextKeepsTheDialogOpenAndSendsNothing)
{
    Settings().SetSelectedFeedbackType(1);
    ASSERT_EQ(Settings().GetSelectedFeedbackType(), 1u);
    CDlgPopupUserFeedback dialog(facade, Settings());
    ModalDialogDriver<CDlgPopupUserFeedback> driver([&](CDlgPopupUserFeedback& shown) {
        // No instrument is connected in this test, and the device type is open for typing; with
        // one connected it is locked.
        EXPECT_TRUE(Field<QLineEdit>(shown, CDlgPopupUserFeedback::kDeviceTypeId)->isEnabled());
        // Type 0 is picked but OK never succeeds, so the stored type must still be 1 at the end.
        Field<CComboBoxExt>(shown, CDlgPopupUserFeedback::kFeedbackTypeId)->SelectByItemData(0);
        auto* ok = FindControl<QPushButton>(&shown, 1);
        Field<QPlainTextEdit>(shown, CDlgPopupUserFeedback::kTextId)->setPlainText(QStringLiteral("Hi"));
        ok->click();
        EXPECT_TRUE(shown.isVisible());
        // The focus shows which field was found empty: first the subject, then, with the two
        // swapped, the text.
        EXPECT_EQ(shown.focusWidget(), Field<QLineEdit>(shown, CDlgPopupUserFeedback::kSubjectId));
        Field<QPlainTextEdit>(shown, CDlgPopupUserFeedback::kTextId)->clear();
        Field<QLineEdit>(shown, CDlgPopupUserFeedback::kSubjectId)->setText(QStringLiteral("S"));
        ok->click();
        EXPECT_TRUE(shown.isVisible());
        EXPECT_EQ(shown.focusWidget(), Field<QPlainTextEdit>(shown, CDlgPopupUserFeedback::kTextId));
        // Ends exec(), which would otherwise go on waiting, as both clicks on OK left the dialog
        // open.
        shown.reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(stub.Runs().empty());
    EXPECT_EQ(Settings().GetSelectedFeedbackType(), 1u);
}

// xdg-email is there but the desktop has no program for e-mail: OK keeps the dialog and its text, a
// box says that no mail program took the message, and xdg-email is not run.
TEST_F(FeedbackTest, WithoutAMailProgramOkKeepsTheDialogAndItsTextAndSaysSo)
{
    stub.WithoutMailHandler();
    CDlgPopupUserFeedback dialog(facade, Settings());
    // Filled inside the driver while the dialog is still open, because reject() hides it before
    // the checks below run.
    bool stayed = false;
    QString kept;
    ModalDialogDriver<CDlgPopupUserFeedback> driver([&](CDlgPopupUserFeedback& shown) {
        Field<QLineEdit>(shown, CDlgPopupUserFeedback::kSubjectId)->setText(QStringLiteral("Drift"));
        Field<QPlainTextEdit>(shown, CDlgPopupUserFeedback::kTextId)
            ->setPlainText(QStringLiteral("A season of notes"));
        FindControl<QPushButton>(&shown, 1)->click();
        stayed = shown.isVisible();
        kept = Field<QPlainTextEdit>(shown, CDlgPopupUserFeedback::kTextId)->toPlainText();
        shown.reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(driver.Acted());
    EXPECT_TRUE(stayed);
    EXPECT_EQ(kept, QStringLiteral("A season of notes"));
    EXPECT_TRUE(stub.Runs().empty());
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(),
              QStringLiteral("No mail program took the message: the desktop has no program set "
                             "for e-mail. Nothing was sent."));
}

} // namespace
