#pragma once
// "Level Setup Wizard": reads the connected level instrument's output, reference and specific gravity into
// one level record, leads through the mode, reference and specific gravity pages, and at Finish has the
// services write the record in one locked sequence. Accepted means the set-up was written.

#include "sitedb/CLevelConfigurationData_s.h"

#include <QDialog>

#include <cstdint>

class CBitmapButtonEx;
class CDlgWizardLevelSetupConversionType;
class CDlgWizardLevelSetupLevelReference;
class CDlgWizardLevelSetupMeasurementMode;
class CMVesk;

class CDlgWizardLevelSetupBase : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 201;
    static constexpr int kNextButton = 1176;
    static constexpr int kBackButton = 1186;
    static constexpr int kCancelButton = 2024;
    static constexpr int kLastStepCancelButton = 2025;
    static constexpr int kFinishButton = 1;
    static constexpr int kBandImage = 1838;
    static constexpr uint16_t kModeStep = 1;
    static constexpr uint16_t kGravityStep = 2;
    static constexpr uint16_t kReferenceStep = 3;

    explicit CDlgWizardLevelSetupBase(CMVesk& vesk, QWidget* parent = nullptr);
    ~CDlgWizardLevelSetupBase() override;

    uint16_t GetStep() const { return m_step; }
    const CLevelConfigurationData_s& GetConfigData() const { return m_config; }
    CDlgWizardLevelSetupMeasurementMode& ModePage() { return *m_modePage; }
    CDlgWizardLevelSetupLevelReference& ReferencePage() { return *m_referencePage; }
    CDlgWizardLevelSetupConversionType& GravityPage() { return *m_gravityPage; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReadInstrument();
    void ShowStep(uint16_t step);
    void OnNext();
    void OnBack();
    void OnFinish();
    // One box: the failure with its code and what the instrument now holds as read back from it, or
    // that this is unknown (the line gone, or the read-back failed); a line found lost is then the main
    // view's to tell (true).
    bool ReportFinishFailure(uint32_t code);
    // What the read-back found; lineLost is set when it got no answer.
    QString HeldText(bool& lineLost) const;
    // What the instrument acknowledged of this Finish, and that what it now holds is unknown: the
    // read-back's refusal as the instrument gave it, or (no read-back, or no answer to it) that it could
    // not be read back.
    QString UnknownHeldText(uint32_t readBack = 0) const;
    bool IsDepthOnly() const { return m_config.measurementMode == 3; }

    CMVesk& m_vesk;
    CLevelConfigurationData_s m_config;
    // The instrument's mode could not be read when the wizard opened.
    bool m_modeUnread = false;
    uint16_t m_step = 0;
    CDlgWizardLevelSetupMeasurementMode* m_modePage = nullptr;
    CDlgWizardLevelSetupConversionType* m_gravityPage = nullptr;
    CDlgWizardLevelSetupLevelReference* m_referencePage = nullptr;
    CBitmapButtonEx* m_next = nullptr;
    CBitmapButtonEx* m_back = nullptr;
    CBitmapButtonEx* m_cancel = nullptr;
    CBitmapButtonEx* m_lastStepCancel = nullptr;
    CBitmapButtonEx* m_finish = nullptr;
};
