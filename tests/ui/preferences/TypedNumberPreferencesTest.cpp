// Numbers typed in English, French, German and Russian into the whole-number preference fields (the
// Home view's poll rate and cache size, the connection's address, retries, delay and packet size), read
// back from the stored settings: the number is stored as typed; a decimal in the language's sign or
// with ".", and every text that is not wholly a number, get the field's message and store nothing, so a
// German "7,25" never becomes 725 or 7.
#include "preferences/PreferenceDialogTestSupport.h"
#include "support/SimOnPtyFixture.h"

#include "controls/ControlIds.h"
#include "foundation/TextFormat.h"
#include "sitedb/MessageTexts.h"
#include "support/ScopedLanguage.h"
#include "ui/preferences/CDlgPopupSettingsComm.h"
#include "ui/preferences/CDlgPopupSettingsRealTimePreferences.h"
#include "ui/preferences/ConnectionSettingsControls.h"

#include <QLineEdit>
#include <QRadioButton>

namespace typed_number_preferences {

using HomeViewDlg = CDlgPopupSettingsRealTimePreferences;
using Ids = ConnectionSettingsControls;

// These ids are turned into text by Message at the moment of the check, so the expected box
// follows the language that is set then.
constexpr uint32_t kInvalidValueText = 606;
constexpr uint32_t kPollRateRangeText = 608;
constexpr uint32_t kCacheSizeRangeText = 873;

// Texts that are not a whole number in the language: decimals in its sign and with ".", a group
// separator, letters and nothing.
std::vector<QString> NotWholeTexts(const TestLanguage& language, const char* whole)
{
    // The number is made of plain digits, so Latin-1 is enough; only the sign added below depends
    // on the language.
    const QString number = QString::fromLatin1(whole);
    // For "7" and a language with a comma this gives "7,25", "7.25", "7,2,5", "7x", the empty text
    // and "1,000". Where the sign is "." the first two entries are the same text. The Home view
    // test rebuilds the two decimals by the same rule to pick their box, so a change to them here
    // has to be made there too.
    return {number + QChar(language.sign) + "25", number + ".25", "7,2,5", number + "x", QString(), "1,000"};
}

// Loads the text anew at every call. The callers therefore call it while the ScopedLanguage of
// their row is alive, or the box would be compared with a text of another language.
QString Message(uint32_t id)
{
    return QString::fromStdString(LoadMessageText(id).ToUtf8());
}

// Adds nothing to its base; it gives the test below a suite name of its own.
class TypedNumberHomeViewTest : public PreferenceDialogTest
{
};

// For each language and field, one dialog gets all the refused texts in turn and then the good
// number, so a refusal must also leave the dialog able to accept afterwards.
TEST_F(TypedNumberHomeViewTest, ThePollRateAndCacheSizeTakeWholeNumbersOnlyInEveryLanguage)
{
    struct Field
    {
        int edit;
        const char* whole;
        uint32_t stored;
        // A whole number just past the upper limit: 5001 where the range text names 5000.
        const char* outside;
        const char16_t* value;
    };
    const Field fields[] = {{HomeViewDlg::kPollRateEdit, "7", 7, "31", u"DefaultPollUpdateRate"},
                            {HomeViewDlg::kCacheSizeEdit, "700", 700, "5001", u"CacheSize"}};
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        const QString invalid = Message(kInvalidValueText);
        for (const Field& field : fields) {
            SCOPED_TRACE(field.whole);
            // The cache size text has places for its limits, filled here with 100 and 5000; the
            // poll rate text is used as loaded.
            const QString range = field.edit == HomeViewDlg::kPollRateEdit
                                      ? Message(kPollRateRangeText)
                                      : QString::fromStdU16String(FormatTextOf(
                                            LoadMessageText(kCacheSizeRangeText).View(), 100, 5000));
            // A number that is no whole one (a decimal in the language's sign or with ".", and "1,000"
            // where the comma is the decimal sign) is told the range; a text that is no number at all
            // the plain message.
            std::vector<std::pair<QString, QString>> refused;
            for (const QString& text : NotWholeTexts(language, field.whole)) {
                const QString whole = QString::fromLatin1(field.whole);
                // Rebuilds the first two entries of NotWholeTexts to recognise them: with "7" and
                // a comma, "7,25" and "7.25".
                const bool decimal = text == whole + QChar(language.sign) + "25" || text == whole + ".25";
                // With a comma as the sign "1,000" is the decimal 1.000, a number, and gets the
                // range. With "." the comma is a group separator, the text is no number, and the
                // plain message is expected.
                const bool commaThousand = text == "1,000" && language.sign == u',';
                refused.emplace_back(text, decimal || commaThousand ? range : invalid);
            }
            refused.emplace_back(QString::fromLatin1(field.outside), range);
            HomeViewDlg dialog(Settings());
            // Taken after the dialog is built, so nothing its constructor may write counts as a
            // change. Comparing the whole file also catches a refused text that alters some other
            // setting.
            const QByteArray before = SettingsFile();
            for (const auto& [text, box] : refused) {
                FindControl<QLineEdit>(&dialog, field.edit)->setText(text);
                // The recorded boxes pile up over the whole test, so each step compares with the
                // count just before its OK.
                const std::size_t boxes = BoxTexts().size();
                dialog.OnOK();
                EXPECT_NE(dialog.result(), QDialog::Accepted) << text.toStdString();
                // Has to be an ASSERT: without a new box, back() below would read an old one or,
                // on an empty list, nothing valid.
                ASSERT_EQ(BoxTexts().size(), boxes + 1) << text.toStdString();
                EXPECT_EQ(BoxTexts().back(), box) << text.toStdString();
                EXPECT_EQ(SettingsFile(), before) << text.toStdString();
            }
            FindControl<QLineEdit>(&dialog, field.edit)->setText(QString::fromLatin1(field.whole));
            const std::size_t boxes = BoxTexts().size();
            dialog.OnOK();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(BoxTexts().size(), boxes);
            // Read from the stored key by its value name, not from the dialog, so the number must
            // have reached the settings.
            EXPECT_EQ(Dword(kHomeViewKey, field.value), field.stored);
        }
    }
}

class TypedNumberConnectionTest : public SimOnPtyTest
{
};

// Works like the Home view test, but each field has its own pair of messages, and the check after
// a refusal looks at the tested field alone.
TEST_F(TypedNumberConnectionTest, TheConnectionsNumbersTakeWholeNumbersOnlyInEveryLanguage)
{
    struct Field
    {
        int edit;
        uint32_t notNumberText;
        uint32_t rangeText;
        const char* whole;
        const char* outside;
        // Picks the tested member out of the parameters; lambdas without captures convert to this
        // plain pointer, and the result is widened to one common type.
        uint32_t (*stored)(const CConnectionParams&);
        // What the settings must hold, which can differ from the text: a delay typed as "7" is
        // stored as 7000.
        uint32_t value;
    };
    // The two numbers after the control id are its not-a-number message and its range message. The
    // outside values lie just past the upper limit, such as 248 for an address that ends at 247.
    const Field fields[] = {
        {Ids::kDeviceAddressEdit, 1324, 293, "7", "248",
         [](const CConnectionParams& c) -> uint32_t { return c.deviceAddress; }, 7},
        {Ids::kRetriesEdit, 1325, 294, "7", "11",
         [](const CConnectionParams& c) -> uint32_t { return c.retryCount; }, 7},
        {Ids::kDelayEdit, 1326, 764, "7", "21",
         [](const CConnectionParams& c) -> uint32_t { return c.transmissionDelay; }, 7000},
        {Ids::kPacketSizeEdit, 1339, 1340, "700", "1025",
         [](const CConnectionParams& c) -> uint32_t { return c.maxPacketSize; }, 700},
    };
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        for (const Field& field : fields) {
            SCOPED_TRACE(field.edit);
            std::vector<std::pair<QString, QString>> refused;
            for (const QString& text : NotWholeTexts(language, field.whole)) {
                // A decimal gets the not-a-number message here, unlike in the Home view, where it
                // is told the range.
                refused.emplace_back(text, Message(field.notNumberText));
            }
            refused.emplace_back(QString::fromLatin1(field.outside), Message(field.rangeText));
            // A copy of the parameters, so it still holds the old values when it is compared after
            // OK.
            const CConnectionParams before = Settings().GetDefaultConnection();
            CDlgPopupSettingsComm dialog(facade, Settings());
            // The serial kind is chosen before any text is set, so OK checks the fields under that
            // choice.
            FindControl<QRadioButton>(&dialog, Ids::kSerialRadio)->click();
            for (const auto& [text, box] : refused) {
                FindControl<QLineEdit>(&dialog, field.edit)->setText(text);
                const std::size_t boxes = BoxTexts().size();
                dialog.OnOK();
                EXPECT_NE(dialog.result(), QDialog::Accepted) << text.toStdString();
                ASSERT_EQ(BoxTexts().size(), boxes + 1) << text.toStdString();
                EXPECT_EQ(BoxTexts().back(), box) << text.toStdString();
                EXPECT_EQ(field.stored(Settings().GetDefaultConnection()), field.stored(before))
                    << text.toStdString();
            }
            FindControl<QLineEdit>(&dialog, field.edit)->setText(QString::fromLatin1(field.whole));
            const std::size_t boxes = BoxTexts().size();
            dialog.OnOK();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(BoxTexts().size(), boxes);
            EXPECT_EQ(field.stored(Settings().GetDefaultConnection()), field.value);
        }
    }
}

// The whole text is the number: "1e1" is address 10, not the 1 of its leading digit; "5e" is no number.
TEST_F(TypedNumberConnectionTest, AnExponentIsReadWholeAndAnUnfinishedOneIsRefused)
{
    struct Case
    {
        const char* text;
        const char* box; // null: stored
        // Compared only when box is null; the refused rows carry a 0 that no check reads.
        uint16_t stored;
    };
    // "2e0" is 2, "15e-1" is 1.5 and so no integer, and "1e3" is 1000, a whole number but above
    // 247, which is why it gets the range text instead.
    for (const Case& c : {Case{"1e1", nullptr, 10}, Case{"2e0", nullptr, 2},
                          Case{"5e", "Device Address must be an integer", 0},
                          Case{"15e-1", "Device Address must be an integer", 0},
                          Case{"1e3", "Please enter a value for device address between 1 and 247.", 0}}) {
        SCOPED_TRACE(c.text);
        // Read again for each case because accepted rows change the default: it is 10 after "1e1"
        // and 2 after "2e0", and the refused rows must leave that 2.
        const CConnectionParams before = Settings().GetDefaultConnection();
        CDlgPopupSettingsComm dialog(facade, Settings());
        FindControl<QRadioButton>(&dialog, Ids::kSerialRadio)->click();
        FindControl<QLineEdit>(&dialog, Ids::kDeviceAddressEdit)->setText(QString::fromLatin1(c.text));
        const std::size_t boxes = BoxTexts().size();
        dialog.OnOK();
        if (c.box) {
            ASSERT_EQ(BoxTexts().size(), boxes + 1);
            EXPECT_EQ(BoxTexts().back(), QString::fromLatin1(c.box));
            EXPECT_EQ(Settings().GetDefaultConnection().deviceAddress, before.deviceAddress);
        } else {
            EXPECT_EQ(BoxTexts().size(), boxes);
            EXPECT_EQ(Settings().GetDefaultConnection().deviceAddress, c.stored);
        }
    }
}

} // namespace typed_number_preferences
