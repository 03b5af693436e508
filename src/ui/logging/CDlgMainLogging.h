#pragma once
// The Logging panel: the connected instrument's logs, their set-up, start, stop and download.
// Until its list is built, the panel is empty and its commands do nothing.

#include <QWidget>

#include <cstdint>

class CMVesk;
class ISettings;

class CDlgMainLogging : public QWidget
{
    Q_OBJECT

public:
    CDlgMainLogging(CMVesk& vesk, ISettings& settings, QWidget* parent = nullptr);

    // Reads the log directory again and selects the log of that number (65535: keep the selection).
    void RefreshLogList(uint16_t selectLogNumber);
    void DeleteCopiedLogConfiguration();
    void CopyLogConfiguration();
    void PasteLogConfiguration();
    void DeleteLog();

private:
    CMVesk& m_vesk;
    ISettings& m_settings;
};
