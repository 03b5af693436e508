#pragma once
// The data view settings: which header sections (file, device, log configuration, log notes) log
// texts and exports carry, the time column as time only or date and time, and an elapsed-time column.
// Read when the dialog opens, stored by OK, which then tells the My Data panel. User-interface thread
// only.

#include <QDialog>

#include <cstdint>

class ISettings;

class CDlgPopupSettingsExports : public QDialog
{
    Q_OBJECT

public:
    // Control ids.
    static constexpr int kFileInfoCheck = 1251;
    static constexpr int kDeviceInfoCheck = 1249;
    static constexpr int kLogCfgCheck = 1253;
    static constexpr int kLogNotesCheck = 1254;
    static constexpr int kTimeOnlyRadio = 1560;
    static constexpr int kDateAndTimeRadio = 1553;
    static constexpr int kElapsedTimeCheck = 1250;

    explicit CDlgPopupSettingsExports(ISettings& settings, QWidget* parent = nullptr);

    // OK: stores the six flags, tells the My Data panel and closes.
    void OnOK();

private:
    void BuildControls();
    void InitControls();
    void LoadSettings();
    void ShowHeaderOptions();
    void ShowDataOptions();
    void LoadControlTexts();
    void ReadControls();

    ISettings& m_settings;
    uint32_t m_showFileInfo = 1;
    uint32_t m_showDeviceInfo = 1;
    uint32_t m_showLogCfg = 1;
    uint32_t m_showLogNotes = 1;
    bool m_showDateAndTime = true;
    bool m_showElapsedTime = true;
};
