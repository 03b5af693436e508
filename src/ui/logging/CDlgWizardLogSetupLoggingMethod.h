#pragma once
// The wizard's third page: one of the six logging methods, of which only those the instrument supports
// can be chosen. Choosing another method than before loads that method's last used sampling settings.

#include "ui/logging/CDlgWizardLogSetupPage.h"

#include <array>
#include <cstdint>

class CImageExt;
class CLabel;
class QRadioButton;

class CDlgWizardLogSetupLoggingMethod : public CDlgWizardLogSetupPage
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 213;
    static constexpr int kBackgroundBitmap = 243;
    static constexpr int kDescription = 1795;
    static constexpr int kPicture = 1856;
    static constexpr int kInformationIcon = 1808;
    static constexpr int kTitle = 1649;
    static constexpr int kLongTermLabel = 1859;
    static constexpr int kAquiferLabel = 1623;
    // The radio of log type n at index n - 1.
    static constexpr std::array<int, 6> kMethodRadios = {1533, 1534, 1523, 1563, 1575, 1522};

    explicit CDlgWizardLogSetupLoggingMethod(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    // Enables the radios of the methods the configuration's instrument supports; with none, message 214
    // ends the wizard.
    void SetConfigData(CLogConfigurationData_s* config) override;
    bool UpdatePage(int mode) override;

    bool ShowMethodDescription(uint16_t logType);
    void CheckMethodRadio(uint16_t logType);
    bool SelectMethod(uint16_t logType);
    // 0 when none is checked.
    uint16_t GetCheckedMethod() const;
    bool IsMethodEnabled(uint16_t logType) const;

private:
    void OnMethodClicked(uint16_t logType);
    void EnableSupportedMethods();

    std::array<QRadioButton*, 6> m_radios{};
    CLabel* m_description = nullptr;
    CImageExt* m_picture = nullptr;
};
