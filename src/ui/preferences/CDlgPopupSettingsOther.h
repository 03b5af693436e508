#pragma once
// The general settings: how dates and times are written (the regional formats or custom patterns, one
// or two export columns), GMT or local time and whether local time ignores daylight saving, the unit
// of elapsed times, the export delimiter, each parameter's digits and colour, and the program options.
// Every value is read when the dialog opens and stored only when OK passes its checks; OK then tells
// the My Data and Home panels. User-interface thread only.

#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"
#include "foundation/ParamCfg.h"

#include <QDialog>

#include <cstdint>

class ISettings;

class CDlgPopupSettingsOther : public QDialog
{
    Q_OBJECT

public:
    // Control ids.
    static constexpr int kAutoFormatRadio = 1568;
    static constexpr int kCustomFormatRadio = 1569;
    static constexpr int kDatePatternEdit = 1359;
    static constexpr int kTimePatternEdit = 1434;
    static constexpr int kTwoColumnsCheck = 1258;
    static constexpr int kTimeZoneEdit = 1355;
    static constexpr int kGmtRadio = 1571;
    static constexpr int kLocalTimeRadio = 1574;
    static constexpr int kIgnoreDstCheck = 1259;
    static constexpr int kSecondsRadio = 1519;
    static constexpr int kMinutesRadio = 1517;
    static constexpr int kHoursRadio = 1516;
    static constexpr int kDaysRadio = 1515;
    static constexpr int kAutoSeparatorRadio = 1501;
    static constexpr int kCommaRadio = 1502;
    static constexpr int kTabRadio = 1505;
    static constexpr int kSemicolonRadio = 1504;
    static constexpr int kOtherSeparatorRadio = 1503;
    static constexpr int kOtherSeparatorEdit = 1363;
    static constexpr int kParameterCombo = 1270;
    static constexpr int kDigitsEdit = 1381;
    static constexpr int kDigitsSpinner = 1585;
    static constexpr int kColorLabel = 1702;
    static constexpr int kColorButton = 1139;
    static constexpr int kPromptConnectCheck = 1246;
    static constexpr int kAppendLogsCheck = 1229;
    static constexpr int kDisableSplashCheck = 1234;
    static constexpr int kClockCheck = 1231;
    static constexpr int kLargeFontCheck = 1239;
    static constexpr int kRestrictTimeSyncCheck = 1264;
    static constexpr int kHideDataQualityCheck = 1265;

    explicit CDlgPopupSettingsOther(ISettings& settings, QWidget* parent = nullptr);

    // OK: checks the entries, stores them, closes and tells the panels; a refused entry keeps the
    // dialog open with nothing stored.
    void OnOK();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void InitControls();
    void LoadListSeparator();
    void LoadElapsedTimeUnits();
    void LoadTimeFormat();
    void LoadTimePatterns();
    void LoadTimeZone();
    void FillParameterCombo();
    void LoadOtherOptions();
    void ShowParameterDefaults();
    bool ValidateSettings();
    bool ReadListSeparator();
    bool ReadTimeFormat();
    void SaveSettings();

    void OnListSeparatorChoice();
    void OnOtherSeparator();
    void OnAutoDateTimeFormat();
    void OnCustomDateTimeFormat();
    void OnUseLocalTime();
    void OnUseGMT();
    void OnCustomFormatChange();
    void OnDigitsChange();
    void OnDefaultColor();
    // The record of the selected parameter, null without a valid selection.
    ParamCfg_s* SelectedRecord();

    ISettings& m_settings;
    CDynArray<ParamCfg_s> m_records;
    uint32_t m_elapsedUnit = 0; // 0 seconds, 1 minutes, 2 hours, 3 days
    bool m_useCustomFormats = false;
    CWideString m_timePattern;
    CWideString m_datePattern;
    bool m_twoColumns = false;
    bool m_ignoreDst = false;
    bool m_useUtc = false;
    CWideString m_listSeparator;
};
