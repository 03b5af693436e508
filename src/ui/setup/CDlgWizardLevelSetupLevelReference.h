#pragma once
// The level reference page of the level set-up wizard: the user measures the water level by hand and
// enters it as the reference of a depth-to-water or elevation output, while the instrument's live level
// reading refreshes every 2 s. The value goes into the level record; the wizard writes it at Finish.

#include "foundation/CWideString.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class CLevelConfigurationData_s;
class CMVesk;
class QLineEdit;

class CDlgWizardLevelSetupLevelReference : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 203;
    static constexpr int kHeadingLabel = 1786;
    static constexpr int kSetNowRadio = 1543;
    static constexpr int kReferenceEdit = 1451;
    static constexpr int kReferenceUnitLabel = 1458;
    static constexpr int kInstructionLabel = 1798;
    static constexpr int kSetNowIcon = 1812;
    static constexpr int kFirstReadingRadio = 1524;
    static constexpr int kFirstReadingEdit = 1452;
    static constexpr int kFirstReadingUnitLabel = 1459;
    static constexpr int kRemindRadio = 1548;
    static constexpr int kRemindLabel = 1797;
    static constexpr int kRemindIcon = 1811;
    static constexpr int kReadingLabel = 1461;
    static constexpr int kReadingEdit = 1453;
    static constexpr int kReadingUnitLabel = 1460;
    static constexpr int kDepthToWaterBitmap = 247;
    static constexpr int kElevationBitmap = 249;
    static constexpr int kInformationBitmap = 442;
    static constexpr int kRefreshMs = 2000;
    static constexpr uint16_t kSetReferenceNow = 3;

    explicit CDlgWizardLevelSetupLevelReference(CMVesk& vesk, QWidget* parent = nullptr);

    // The record the page edits (not owned).
    void SetConfigData(CLevelConfigurationData_s* config) { m_config = config; }
    // The instrument's reference could not be read: the edit shows none until the user has entered one.
    void SetReferenceUnread() { m_referenceUnread = true; }
    // 0 fills the page for the record's output and starts the live reading; 1 stores the reference value
    // (false after the invalid-number prompt) and stops the reading.
    bool UpdatePage(int leaving);
    bool IsReadingRefreshed() const { return m_refresh.isActive(); }

    // The number format of the instrument's first level parameter (ids 3 to 5); "%.3f" without one or
    // without a digits setting for it.
    static CWideString LevelNumberFormat(CMVesk& vesk);
    // Reads the level and shows it in the edit with the format; false when the read failed (the edit
    // keeps its text).
    static bool ShowLevelReading(CMVesk& vesk, const CWideString& format, QLineEdit* edit,
                                 uint16_t* unitId = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The live reading is a help for the user's measurement, not a setting: a reading that fails leaves
    // the unit labels and the reading field as they were and stops the refresh, with no box of the page's
    // own (the wizard's one box tells what it could not read of the set-up).
    bool ReadLevelQuietly(float& level, uint16_t& unit);
    bool ShowLevelReadingQuietly();
    void OnRefresh();

    CMVesk& m_vesk;
    CLevelConfigurationData_s* m_config = nullptr;
    QLineEdit* m_reference = nullptr;
    QLineEdit* m_reading = nullptr;
    QPixmap m_background;
    CWideString m_format = u"%.3f";
    QTimer m_refresh;
    bool m_referenceUnread = false;
    uint16_t m_levelUnit = 0;
};
