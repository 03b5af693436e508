#pragma once
// The wizard page of the level reference of a level log (not for plain depth): set a new reference
// now, set the first logged reading to a value, or be reminded at the next connection. While the page
// is shown it reads the instrument's depth every 2000 ms, until Next leaves it, a read fails or the
// page is hidden.

#include "ui/logging/CDlgWizardLogSetupPage.h"

#include <QBasicTimer>
#include <QString>

#include <cstdint>

class CLogConfigurationData_s;
class QLineEdit;
class QRadioButton;
class UnreadInstrumentValues;

class CDlgWizardLogSetupLevelReference : public CDlgWizardLogSetupPage
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 211;
    static constexpr int kBackgroundBitmap = 247;
    static constexpr int kElevationBackgroundBitmap = 249;
    static constexpr int kTitleLabel = 1786;
    static constexpr int kNewReferenceRadio = 1543;
    static constexpr int kFirstReadingRadio = 1524;
    static constexpr int kRemindLaterRadio = 1548;
    static constexpr int kNewReferenceEdit = 1416;
    static constexpr int kFirstReadingEdit = 1424;
    static constexpr int kCurrentReadingEdit = 1453;
    static constexpr int kDescriptionLabel = 1798;
    static constexpr int kRefreshMs = 2000;

    explicit CDlgWizardLogSetupLevelReference(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;
    // The live depth from the instrument's pressure into the current-reading edit; false when no
    // instrument is ready or the read fails (then reads, when given, keeps the failure).
    bool UpdateLiveReading(UnreadInstrumentValues* reads = nullptr);
    bool IsRefreshing() const { return m_refresh.isActive(); }

protected:
    void timerEvent(QTimerEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LoadReadingFormat();
    void OnSetNow();
    void OnFirstReading();
    void OnRemindLater();
    void CheckAlone(QRadioButton* radio);
    void PrefillReferenceFromDevice();
    // The pressure of the level parameter's sensor; the facade's code.
    uint32_t ReadLevelSensorPressure(const CLogConfigurationData_s& config, float& pressure, uint16_t& unit);

    QString m_readingFormat = QStringLiteral("%.3f");
    QBasicTimer m_refresh;
    bool m_resumeWhenShown = false;
    // While the page fills, the stored reference goes into the edit after the choice is set.
    bool m_filling = false;
    QRadioButton* m_newReference;
    QRadioButton* m_firstReading;
    QRadioButton* m_remindLater;
    QLineEdit* m_newReferenceValue;
    QLineEdit* m_firstReadingValue;
    QLineEdit* m_currentReading;
};
