#pragma once
// One section of the application profile: the values under HKCU "Software\Tarnix\Velmora\<section>"
// of the program's registry (foundation/CRegistryKey.h). A section may name sub-keys, joined by "\"
// ("Sensors\Calibration\Cond").
//
// A read gives the caller's default when the key or value is missing or of another type; a write
// creates the key when missing and returns false when the store refused it. Integers are DWORDs (a
// negative int is kept in two's complement), texts REG_SZ, doubles REG_SZ as the shortest C-locale
// text that reads back the same number. No state besides the section name: any thread may call it; nothing
// shows a message.

#include <QString>

class AppProfileSection
{
public:
    explicit AppProfileSection(const QString& section);

    int GetInt(const QString& name, int defaultValue) const;
    bool WriteInt(const QString& name, int value) const;
    double GetDouble(const QString& name, double defaultValue) const;
    bool WriteDouble(const QString& name, double value) const;
    QString GetString(const QString& name, const QString& defaultValue) const;
    bool WriteString(const QString& name, const QString& value) const;

    // "Software\Tarnix\Velmora\<section>".
    const QString& KeyPath() const { return m_keyPath; }

private:
    QString m_keyPath;
};
