// The text view of a log on a desktop whose locale is another than the program's language: its dates and
// times are in the language's order, as its numbers are in the language's sign.
#include "AppTestSupport.h"

#include "app/LanguageSelection.h"
#include "controls/CRichEditCtrlEx.h"
#include "foundation/UserLocale.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "ui/mydata/CDlgPanelMyDataViewTabular.h"

#include <QRegularExpression>

#include <cstdlib>

namespace {

struct DatesCase
{
    const char* name;
    uint32_t localeId;
    const char* dateTime; // what a row's date and time look like
    const char* foreign;  // what the desktop's would look like
};

// The desktop of the other language: German order for the English program, United States for the others.
UserLocaleInfo DesktopOtherThan(uint32_t localeId)
{
    UserLocaleInfo desktop;
    if (localeId == 1033) {
        desktop.shortDatePattern = u"dd.MM.yyyy";
        desktop.timePattern = u"HH:mm:ss";
    }
    return desktop;
}

class TextViewDatesTest : public AppFixture, public testing::WithParamInterface<DatesCase>
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        m_desktop = *GetUserLocale();
        SetUserLocale(DesktopOtherThan(GetParam().localeId));
        SetLocaleId(GetParam().localeId);
        ApplyLanguage(LanguageIndexForLocaleId(GetParam().localeId));
        ASSERT_EQ(CreateSecondaryServices(), 1);
        ASSERT_EQ(m_vesk.Initialize(), 0u);
    }
    void TearDown() override
    {
        m_vesk.Uninitialize();
        ReleaseSecondaryServices();
        ApplyLanguage(0);
        SetUserLocale(m_desktop);
    }

    CMVesk m_vesk;
    UserLocaleInfo m_desktop;
};

TEST_P(TextViewDatesTest, DatesAndTimesFollowTheProgramsLanguage)
{
    const char* data = std::getenv("VELMORA_TEST_DATA");
    ASSERT_TRUE(data);
    CDlgPanelMyDataViewTabular view(m_vesk);
    ASSERT_EQ(view.SetLogPath(QString::fromUtf8(data) + QStringLiteral("/logfile/reference.vml")), 0u);
    ASSERT_EQ(view.RefreshText(1), 0u);
    const QString text = view.RichEdit().toPlainText();
    EXPECT_TRUE(QRegularExpression(QString::fromUtf8(GetParam().dateTime)).match(text).hasMatch())
        << text.left(1500).toStdString();
    EXPECT_FALSE(QRegularExpression(QString::fromUtf8(GetParam().foreign)).match(text).hasMatch())
        << text.left(1500).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TextViewDatesTest,
    testing::Values(
        DatesCase{"German", 1031, R"(\b\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\b)", R"(\d/\d+/\d{4}|[AP]M\b)"},
        DatesCase{"Russian", 1049, R"(\b\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\b)", R"(\d/\d+/\d{4}|[AP]M\b)"},
        DatesCase{"Japanese", 1041, R"(\b\d{4}/\d\d/\d\d \d\d?:\d\d:\d\d\b)", R"(\d/\d+/\d{4}|[AP]M\b)"},
        DatesCase{"English", 1033, R"(\b\d\d?/\d\d?/\d{4} \d\d?:\d\d:\d\d [AP]M\b)", R"(\d\d\.\d\d\.\d{4})"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
