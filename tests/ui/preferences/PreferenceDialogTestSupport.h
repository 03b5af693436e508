#pragma once
// The preference dialog tests: the real settings store of MyDataTest, values read back from the
// registry by key, name and type, and the settings file's bytes to show that nothing was written.

#include "support/MyDataTestSupport.h"

#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "foundation/CRegistryKey.h"
#include "foundation/UserLocale.h"
#include "services/CWinRegistryHandler.h"

#include <QFile>
#include <QString>

#include <optional>

class PreferenceDialogTest : public MyDataTest
{
protected:
    void SetUp() override
    {
        MyDataTest::SetUp();
        UserLocaleInfo locale;
        locale.shortDatePattern = u"M/d/yyyy";
        locale.timePattern = u"h:mm:ss tt";
        locale.listSeparator = u",";
        SetUserLocale(locale);
    }
    void TearDown() override
    {
        SetUserLocale(UserLocaleInfo());
        MyDataTest::TearDown();
    }

    static void SetLocaleListSeparator(const char16_t* separator)
    {
        UserLocaleInfo locale = *GetUserLocale();
        locale.listSeparator = separator;
        SetUserLocale(locale);
    }

    // A DWORD value of HKCU; none when it is missing or of another type.
    static std::optional<uint32_t> Dword(const char16_t* key, const char16_t* name)
    {
        uint32_t value = 0;
        if (!GetRegistryHandler().GetDwordValue(HKEY_CURRENT_USER, key, name, value)) {
            return std::nullopt;
        }
        return value;
    }
    // A text value of HKCU; none when it is missing or of another type.
    static std::optional<QString> Text(const char16_t* key, const char16_t* name)
    {
        CRegistryKey opened;
        CWideString value;
        if (opened.Open(HKEY_CURRENT_USER, key, KEY_READ) != ERROR_SUCCESS ||
            opened.QueryStringValue(name, value) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        return ToQString(value);
    }
    static void StoreDword(const char16_t* key, const char16_t* name, uint32_t value)
    {
        ASSERT_TRUE(GetRegistryHandler().SetDwordValue(HKEY_CURRENT_USER, key, name, value));
    }
    static void StoreText(const char16_t* key, const char16_t* name, const char16_t* text)
    {
        ASSERT_EQ(GetRegistryHandler().SetStringValue(HKEY_CURRENT_USER, key, name, CWideString(text)), 0);
    }

    // The bytes of the current user's settings file (empty while there is none).
    QByteArray SettingsFile() const
    {
        QFile file(QString::fromStdString((m_temp.Path() / "config" / "user.reg").string()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every message either panel received.
    int PanelMessages() { return view.myDataPanel.Total() + view.homePanel.Total(); }

    static constexpr char16_t kHomeViewKey[] = u"Software\\Tarnix\\Velmora\\Home View Settings";
    static constexpr char16_t kDataViewKey[] = u"Software\\Tarnix\\Velmora\\Data View Settings";
};
