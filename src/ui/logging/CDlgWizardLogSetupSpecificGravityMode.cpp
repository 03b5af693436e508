/*
 * Offers six water types as radio buttons and stores the specific gravity that goes with the
 * chosen one. ChooseWaterType is the single place that brings radios, value field, Configure
 * buttons and description in line with a type, for clicks as well as for filling the page. The two
 * density types get their numbers from popups, which work on the same configuration the page
 * writes. UpdatePage fills the page in mode 0 and otherwise checks and stores it; the checked
 * radio and the text of the field are the only state it reads back from the page.
 */
#include "ui/logging/CDlgWizardLogSetupSpecificGravityMode.h"

#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/WidgetTexts.h"
#include "device/DeviceModels.h"
#include "foundation/DecimalSign.h"
#include "foundation/IMessageSink.h"
#include "services/CMVesk.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/logging/CDlgWizardLogSetupConversionAdvanced.h"
#include "ui/logging/CDlgWizardLogSetupDynamicSpGravity.h"
#include "ui/logging/ILogSetupWizardHost.h"
#include "ui/logging/SamplingPageControls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Water types count from 1, so type t has its radio and its table row at index t - 1. Types 2 and
// 3 differ from fresh water only in their table rows.
constexpr uint16_t kFreshWater = 1;
constexpr uint16_t kCustom = 4;
constexpr uint16_t kFixedDensity = 5;
constexpr uint16_t kDynamicDensity = 6;
// One message serves both ranges: it is formatted with the gravity limits or with the factor
// limits.
constexpr uint32_t kGravityRangeText = 194;
constexpr float kLowestGravity = 0.1f;
constexpr float kHighestGravity = 10.0f;
constexpr float kLowestFactor = 0.9f;
constexpr float kHighestFactor = 1.1f;

// What each water type puts on the page.
struct WaterTypeRow
{
    uint32_t captionText;
    float value; // 0: the edit keeps its text (types 4, 5) or is emptied (type 6)
    bool editable;
    uint32_t descriptionText;
};
// Row order must follow the type numbers and kWaterTypeRadios, since all are indexed by type - 1.
constexpr WaterTypeRow kWaterTypes[] = {
    {1123, 0.999f, false, 646}, {1292, 1.012f, false, 647}, {1125, 1.024f, false, 648},
    {1126, 0.0f, true, 649},    {1357, 0.0f, false, 1321},  {1358, 0.0f, false, 1323},
};

// Six decimals, so 1.012f shows as "1.012000". UpdatePage parses this text again, so what is
// stored is the rounded text and not the float it came from.
QString GravityText(float value)
{
    return ToQString(CWideString(u"%1.6f", static_cast<double>(value)));
}

} // namespace

CDlgWizardLogSetupSpecificGravityMode::CDlgWizardLogSetupSpecificGravityMode(ILogSetupWizardHost& host,
                                                                             QWidget* parent)
    : CDlgWizardLogSetupPage(host, kTemplateId, kBackgroundBitmap, parent)
{
    auto* layout = new QVBoxLayout(this);
    CLabel* title = MakeLabel(this, kTitleLabel);
    title->SetFontBold(true);
    layout->addWidget(title);
    SetDlgItemTextById(this, kTitleLabel, 1122, 1);

    auto* grid = new QGridLayout;
    for (size_t i = 0; i < m_radios.size(); ++i) {
        m_radios[i] = new QRadioButton(MessageText(kWaterTypes[i].captionText), this);
        SetControlId(m_radios[i], kWaterTypeRadios[i]);
        // ChooseWaterType does the excluding. Clicking the radio already checked would switch it
        // off, but the clicked handler below checks it again at once.
        m_radios[i]->setAutoExclusive(false);
        grid->addWidget(m_radios[i], static_cast<int>(i), 0);
        const auto type = static_cast<uint16_t>(i + 1);
        // The clicked signal comes from the user only; the setChecked calls in ChooseWaterType do
        // not raise it, so the handler cannot run itself again.
        connect(m_radios[i], &QRadioButton::clicked, this, [this, type] {
            ChooseWaterType(type);
            if (m_filled && (type == kFixedDensity || type == kDynamicDensity)) {
                OnConfigure();
            }
        });
    }
    m_fixedDensityConfigure = new QPushButton(MessageText(1128), this);
    SetControlId(m_fixedDensityConfigure, kFixedDensityConfigure);
    m_dynamicConfigure = new QPushButton(MessageText(1128), this);
    SetControlId(m_dynamicConfigure, kDynamicConfigure);
    grid->addWidget(m_fixedDensityConfigure, 4, 1);
    grid->addWidget(m_dynamicConfigure, 5, 1);
    layout->addLayout(grid);

    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(MakeLabel(this, kGravityLabel, SamplingSystemText(10103)));
    m_gravity = MakeDecimalEdit(this, kGravityEdit);
    valueRow->addWidget(m_gravity);
    valueRow->addStretch(1);
    layout->addLayout(valueRow);

    auto* descriptionRow = new QHBoxLayout;
    auto* icon = new CImageExt(this);
    SetControlId(icon, kInformationIcon);
    icon->SetBitmapResource(442);
    icon->SetTransparentColor(QColor(0, 255, 0));
    icon->SetTransparent(true);
    icon->setFixedSize(icon->size());
    CLabel* description = MakeLabel(this, kDescriptionLabel);
    description->setWordWrap(true);
    descriptionRow->addWidget(icon, 0, Qt::AlignTop);
    descriptionRow->addWidget(description, 1);
    layout->addLayout(descriptionRow);
    layout->addStretch(1);

    // Both stay disabled until ChooseWaterType enables the one of the chosen type.
    m_fixedDensityConfigure->setEnabled(false);
    m_dynamicConfigure->setEnabled(false);
    if (!DynamicOffered()) {
        m_radios[kDynamicDensity - 1]->setEnabled(false);
    }
    connect(m_fixedDensityConfigure, &QAbstractButton::clicked, this,
            &CDlgWizardLogSetupSpecificGravityMode::OnConfigure);
    connect(m_dynamicConfigure, &QAbstractButton::clicked, this,
            &CDlgWizardLogSetupSpecificGravityMode::OnConfigure);
}

bool CDlgWizardLogSetupSpecificGravityMode::DynamicOffered() const
{
    return HasDeviceModelTrait(Host().Vesk().GetDeviceType(), kModelDynamicGravity);
}

// The type must be 1 to 6, because it indexes the table unchecked; UpdatePage corrects a stored
// type before calling. Type 3, for example, checks the radio at index 2 and shows "1.024000"
// read-only.
void CDlgWizardLogSetupSpecificGravityMode::ChooseWaterType(uint16_t type)
{
    for (size_t i = 0; i < m_radios.size(); ++i) {
        m_radios[i]->setChecked(i + 1 == type);
    }
    const WaterTypeRow& row = kWaterTypes[type - 1];
    if (row.value != 0.0f) {
        m_gravity->setText(GravityText(row.value));
    } else if (type == kDynamicDensity) {
        m_gravity->clear();
    } else if (m_gravity->text().trimmed().isEmpty() && Config()) {
        m_gravity->setText(GravityText(Config()->levelSetup.specificGravity));
    }
    m_gravity->setReadOnly(!row.editable);
    m_fixedDensityConfigure->setEnabled(type == kFixedDensity);
    m_dynamicConfigure->setEnabled(type == kDynamicDensity && DynamicOffered());
    // Its range ("0.997-1.000") in the sign of the gravity field beside it.
    SetDlgItemTextWithSuffix(
        this, kDescriptionLabel,
        QString::fromStdU16String(WithLanguageDecimalSign(MessageText(row.descriptionText).toStdU16String())),
        0);
}

// The custom type is not tested for; it is the answer when none of the other five radios is
// checked.
uint16_t CDlgWizardLogSetupSpecificGravityMode::GetCheckedWaterType() const
{
    for (const uint16_t type : {uint16_t{1}, uint16_t{2}, uint16_t{3}, kFixedDensity, kDynamicDensity}) {
        if (m_radios[type - 1]->isChecked()) {
            return type;
        }
    }
    return kCustom;
}

void CDlgWizardLogSetupSpecificGravityMode::OnConfigure()
{
    CLogConfigurationData_s* config = Config();
    // Anything but the dynamic choice leads to the fixed density popup. Its result comes back
    // through the configuration, so the field is refreshed from there after OK and stays as it was
    // after Cancel.
    if (!m_radios[kDynamicDensity - 1]->isChecked()) {
        CDlgWizardLogSetupConversionAdvanced popup(this);
        popup.SetWizardConfig(config);
        if (popup.exec() == QDialog::Accepted && config) {
            m_gravity->setText(GravityText(config->levelSetup.specificGravity));
        }
        return;
    }
    CDlgWizardLogSetupDynamicSpGravity popup(this);
    popup.SetWizardConfig(config);
    if (popup.exec() == QDialog::Accepted) {
        // A dynamic density has no single gravity to show.
        m_gravity->clear();
    }
}

bool CDlgWizardLogSetupSpecificGravityMode::UpdatePage(int mode)
{
    CLogConfigurationData_s* config = Config();
    if (!config) {
        return true;
    }
    CLevelConfigurationData_s& level = config->levelSetup;
    if (mode == 0) {
        uint16_t type = level.waterType;
        // Falls back to fresh water for 0, for numbers above 6 and for a stored type 6 on an
        // instrument that does not offer it.
        if ((type == kDynamicDensity && !DynamicOffered()) || type < 2 || type > kDynamicDensity) {
            type = kFreshWater;
        }
        ChooseWaterType(type);
        // m_filled is still false on the first fill, so no popup opens then; filling the page
        // again with type 5 or 6 opens it.
        if (m_filled && (type == kFixedDensity || type == kDynamicDensity)) {
            OnConfigure();
        }
        m_filled = true;
        return true;
    }
    const uint16_t type = GetCheckedWaterType();
    // Stored before the checks, so the type stays in the configuration even when the page is
    // refused below.
    level.waterType = type;
    if (type == kDynamicDensity) {
        // The factor comes from the configuration, not from a field of this page. The other types
        // store 0 for it, so after a switch from one of them the page is refused until the factor
        // lies within 0.9 to 1.1.
        if (IsFloatInRange(level.dynamicSpecificGravityFactor, kLowestFactor, kHighestFactor)) {
            level.specificGravity = 0.0f;
            level.advancedSpecificGravityUsed = 1;
            return true;
        }
        MessageBoxFormat(kMessageBoxOk | kMessageBoxIconWarning, kGravityRangeText,
                         static_cast<double>(kLowestFactor), static_cast<double>(kHighestFactor));
        m_gravity->setFocus();
        return false;
    }
    float value = 0.0f;
    // Text that is no number becomes 0, which lies below the lowest gravity and so is refused by
    // the same range check.
    if (ParseFloatText(ToWideString(m_gravity->text().trimmed()), &value) == 0) {
        value = 0.0f;
    }
    if (IsFloatInRange(value, kLowestGravity, kHighestGravity)) {
        level.specificGravity = value;
        level.dynamicSpecificGravityFactor = 0.0f;
        // The flag is 1 for types 5 and 6 and 0 for types 1 to 4.
        level.advancedSpecificGravityUsed = type == kFixedDensity ? 1 : 0;
        return true;
    }
    return RefuseField(m_gravity, kGravityRangeText, kMessageBoxOk | kMessageBoxIconWarning,
                       static_cast<double>(kLowestGravity), static_cast<double>(kHighestGravity));
}
