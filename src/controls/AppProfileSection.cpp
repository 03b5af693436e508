/*
 * Reads and writes typed values under one registry key of the current user. Each call opens the
 * key anew and nothing is cached, so a read sees what was last stored. Texts and doubles share
 * ReadText and WriteText, while integers go straight to DWORD values.
 */
#include "controls/AppProfileSection.h"

#include "foundation/CRegistryKey.h"
#include "foundation/SystemSettings.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

namespace {

// The pointer belongs to the QString and holds only while that string lives unchanged, so use it
// within the call.
const char16_t* Utf16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

bool ReadText(const QString& keyPath, const QString& name, QString& text)
{
    CRegistryKey key;
    CWideString stored;
    if (key.Open(HKEY_CURRENT_USER, Utf16(keyPath), KEY_QUERY_VALUE) != ERROR_SUCCESS ||
        key.QueryStringValue(Utf16(name), stored) != ERROR_SUCCESS) {
        return false;
    }
    // A stored null text reads as an empty string and still counts as success, so the caller's
    // default is not used.
    text = stored.IsNull() ? QString() : QString::fromUtf16(stored.GetBuffer(), stored.GetLength());
    return true;
}

bool WriteText(const QString& keyPath, const QString& name, const QString& text)
{
    CRegistryKey key;
    return key.Create(HKEY_CURRENT_USER, Utf16(keyPath)) == ERROR_SUCCESS &&
           key.SetStringValue(Utf16(name), Utf16(text)) == ERROR_SUCCESS;
}

} // namespace

AppProfileSection::AppProfileSection(const QString& section)
    : m_keyPath(QString::fromUtf16(kVelmoraKeyPath) + u'\\' + section)
{
}

int AppProfileSection::GetInt(const QString& name, int defaultValue) const
{
    CRegistryKey key;
    uint32_t value = 0;
    if (key.Open(HKEY_CURRENT_USER, Utf16(m_keyPath), KEY_QUERY_VALUE) != ERROR_SUCCESS ||
        key.QueryDWORDValue(Utf16(name), value) != ERROR_SUCCESS) {
        return defaultValue;
    }
    // The cast restores negative numbers: 0xFFFFFFFF comes back as -1.
    return static_cast<int>(value);
}

bool AppProfileSection::WriteInt(const QString& name, int value) const
{
    CRegistryKey key;
    return key.Create(HKEY_CURRENT_USER, Utf16(m_keyPath)) == ERROR_SUCCESS &&
           key.SetDWORDValue(Utf16(name), static_cast<uint32_t>(value)) == ERROR_SUCCESS;
}

double AppProfileSection::GetDouble(const QString& name, double defaultValue) const
{
    QString text;
    if (!ReadText(m_keyPath, name, text)) {
        return defaultValue;
    }
    const std::string digits = text.trimmed().toStdString();
    double value = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole trimmed text must be a number: "1.5" is accepted, but "1.5x" stops before the end
    // and gives the default. from_chars ignores the locale, so "1,5" stops at the comma and gives
    // the default too.
    return error == std::errc() && end == digits.data() + digits.size() && !digits.empty() ? value
                                                                                           : defaultValue;
}

bool AppProfileSection::WriteDouble(const QString& name, double value) const
{
    // The longest shortest-form double takes 24 characters, as in -2.2250738585072014e-308.
    // to_chars writes no closing null, so the length is taken from end.
    char digits[32];
    const auto [end, error] = std::to_chars(digits, digits + sizeof(digits), value);
    return error == std::errc() && WriteText(m_keyPath, name, QString::fromLatin1(digits, end - digits));
}

QString AppProfileSection::GetString(const QString& name, const QString& defaultValue) const
{
    QString text;
    return ReadText(m_keyPath, name, text) ? text : defaultValue;
}

bool AppProfileSection::WriteString(const QString& name, const QString& value) const
{
    return WriteText(m_keyPath, name, value);
}
