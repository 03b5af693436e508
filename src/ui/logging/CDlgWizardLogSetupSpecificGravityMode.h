#pragma once
// The wizard page of the specific gravity with which the instrument turns pressure into level: fresh,
// brackish or sea water, a value of the user's, a fixed density at the site's local gravity (the
// conversion popup computes it) or, on the multiparameter sonde (device type 5) only, a dynamic density
// with the local gravitational factor (the dynamic popup). Once the page has been filled, choosing one
// of the last two opens its popup at once.

#include "ui/logging/CDlgWizardLogSetupPage.h"

#include <array>
#include <cstdint>

class QAbstractButton;
class QLineEdit;
class QRadioButton;

class CDlgWizardLogSetupSpecificGravityMode : public CDlgWizardLogSetupPage
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 209;
    static constexpr int kBackgroundBitmap = 246;
    static constexpr int kTitleLabel = 1786;
    static constexpr int kGravityEdit = 1427;
    static constexpr int kGravityLabel = 1834;
    static constexpr int kDescriptionLabel = 1795;
    static constexpr int kInformationIcon = 1808;
    static constexpr int kFixedDensityConfigure = 1127;
    static constexpr int kDynamicConfigure = 1128;
    // The radios of the water types 1 to 6.
    static constexpr std::array<int, 6> kWaterTypeRadios = {1525, 1494, 1550, 1536, 1529, 1514};

    explicit CDlgWizardLogSetupSpecificGravityMode(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;
    // The Configure buttons: the popup of the checked choice.
    void OnConfigure();

private:
    // Checks the type's radio alone and shows its value, edit state, buttons and description.
    void ChooseWaterType(uint16_t type);
    uint16_t GetCheckedWaterType() const;
    bool DynamicOffered() const;

    bool m_filled = false;
    std::array<QRadioButton*, 6> m_radios{};
    QLineEdit* m_gravity;
    QAbstractButton* m_fixedDensityConfigure;
    QAbstractButton* m_dynamicConfigure;
};
