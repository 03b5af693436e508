/*
 * Offers six logging methods in two columns and stores the checked one as the configuration's log
 * type. The radios start disabled, and SetConfigData enables those the configuration lists, so it
 * has to run with a configuration before UpdatePage. Log types run from 1 to 6 and index the
 * tables and radios at type minus 1, while 0 stands for no method. A click and a stored type both
 * end in ShowMethodDescription and CheckMethodRadio, which keep the text, picture and checks in
 * step.
 */
#include "ui/logging/CDlgWizardLogSetupLoggingMethod.h"

#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "foundation/CDynArray.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "ui/logging/ILogSetupWizardHost.h"

#include <QDialog>
#include <QGridLayout>
#include <QRadioButton>

namespace {

// What the page shows for one method: the message ids of its radio and its description, and the
// bitmap id of its picture.
struct Method
{
    uint32_t labelText;
    uint32_t descriptionText;
    int picture;
};

// By log type 1 to 6.
constexpr std::array<Method, 6> kMethods = {{
    {10504, 658, 457},
    {10505, 659, 458},
    {10506, 661, 456},
    {10507, 662, 459},
    {10508, 660, 460},
    {10509, 663, 455},
}};

constexpr uint32_t kTitleText = 1150;
constexpr uint32_t kLongTermText = 1151;
constexpr uint32_t kAquiferText = 1154;
constexpr uint32_t kNoLogTypeText = 214;
constexpr uint32_t kTypeNotSupportedText = 183;
constexpr int kInformationImage = 442;

} // namespace

CDlgWizardLogSetupLoggingMethod::CDlgWizardLogSetupLoggingMethod(ILogSetupWizardHost& host, QWidget* parent)
    : CDlgWizardLogSetupPage(host, kTemplateId, kBackgroundBitmap, parent)
{
    auto* grid = new QGridLayout(this);
    auto label = [&](int id, uint32_t textId, bool bold) {
        auto* l = new CLabel(this);
        SetControlId(l, id);
        l->setText(MessageText(textId));
        l->SetTransparent(true).SetFontBold(bold);
        return l;
    };
    grid->addWidget(label(kTitle, kTitleText, true), 0, 0, 1, 2);
    grid->addWidget(label(kLongTermLabel, kLongTermText, false), 1, 0);
    grid->addWidget(label(kAquiferLabel, kAquiferText, false), 1, 1);
    for (uint16_t type = 1; type <= 6; ++type) {
        auto* radio = new QRadioButton(MessageText(kMethods[type - 1].labelText), this);
        SetControlId(radio, kMethodRadios[type - 1]);
        // Qt would not let the checked radio of an auto-exclusive group be cleared, and
        // CheckMethodRadio(0) must be able to leave none checked.
        radio->setAutoExclusive(false);
        radio->setAttribute(Qt::WA_TranslucentBackground);
        radio->setEnabled(false);
        // The type is captured by value, since the loop variable changes and is gone by the time
        // of a click.
        connect(radio, &QRadioButton::clicked, this, [this, type] { OnMethodClicked(type); });
        m_radios[type - 1] = radio;
    }
    // Long-term monitoring: Linear, Linear Average, Event; aquifer testing: True Logarithmic, Step
    // Linear, Fast Linear.
    const std::array<int, 3> longTerm = {1, 2, 6};
    const std::array<int, 3> aquifer = {5, 4, 3};
    for (int row = 0; row < 3; ++row) {
        // The arrays hold log types, hence the minus 1: the first row gets type 1 on the left and
        // type 5 on the right.
        grid->addWidget(m_radios[longTerm[row] - 1], 2 + row, 0);
        grid->addWidget(m_radios[aquifer[row] - 1], 2 + row, 1);
    }
    auto* icon = new CImageExt(this);
    SetControlId(icon, kInformationIcon);
    icon->SetBitmapResource(kInformationImage);
    icon->SetTransparentColor(QColor(0, 255, 0));
    icon->SetTransparent(true);
    grid->addWidget(icon, 5, 0, Qt::AlignLeft | Qt::AlignTop);
    m_description = label(kDescription, 0, false);
    m_description->setWordWrap(true);
    // The label stays empty until a method is shown; this replaces the text the helper set for id
    // 0.
    m_description->setText(QString());
    grid->addWidget(m_description, 6, 0, 1, 2);
    m_picture = new CImageExt(this);
    SetControlId(m_picture, kPicture);
    grid->addWidget(m_picture, 7, 0, 1, 2, Qt::AlignCenter);
    grid->setRowStretch(8, 1);
}

void CDlgWizardLogSetupLoggingMethod::SetConfigData(CLogConfigurationData_s* config)
{
    // The base class has to store the pointer first, because EnableSupportedMethods reads it
    // through Config().
    CDlgWizardLogSetupPage::SetConfigData(config);
    if (config) {
        EnableSupportedMethods();
    }
}

// Switches radios on and does not switch any off; types outside 1 to 6 have no radio and are
// passed over.
void CDlgWizardLogSetupLoggingMethod::EnableSupportedMethods()
{
    CDynArray<SupportedFileType_s> types;
    Config()->GetSupportedFileTypes(types);
    for (uint32_t i = 0; i < types.GetCount(); ++i) {
        if (types[i].logType >= 1 && types[i].logType <= 6) {
            m_radios[types[i].logType - 1]->setEnabled(true);
        }
    }
    if (types.GetCount() == 0) {
        GetPromptSink().ShowBox(this, MessageText(kNoLogTypeText), kMessageBoxIconError);
        Host().EndWizard(QDialog::Rejected);
    }
}

// For a type outside 1 to 6 the text is cleared and false returned, while the picture stays as it
// was.
bool CDlgWizardLogSetupLoggingMethod::ShowMethodDescription(uint16_t logType)
{
    if (logType < 1 || logType > 6) {
        m_description->setText(QString());
        return false;
    }
    m_picture->SetBitmapResource(kMethods[logType - 1].picture);
    m_description->setText(MessageText(kMethods[logType - 1].descriptionText));
    return true;
}

// Clears the whole group before checking one, so 0 or any other type without a radio leaves none
// checked.
void CDlgWizardLogSetupLoggingMethod::CheckMethodRadio(uint16_t logType)
{
    for (QRadioButton* radio : m_radios) {
        radio->setChecked(false);
    }
    if (logType >= 1 && logType <= 6) {
        m_radios[logType - 1]->setChecked(true);
    }
}

// Does not look at whether the radio is enabled: a stored type the instrument lacks is shown
// checked and refused by UpdatePage(1).
bool CDlgWizardLogSetupLoggingMethod::SelectMethod(uint16_t logType)
{
    if (logType < 1 || logType > 6) {
        CheckMethodRadio(0);
        return false;
    }
    ShowMethodDescription(logType);
    CheckMethodRadio(logType);
    return true;
}

uint16_t CDlgWizardLogSetupLoggingMethod::GetCheckedMethod() const
{
    for (uint16_t type = 1; type <= 6; ++type) {
        if (m_radios[type - 1]->isChecked()) {
            return type;
        }
    }
    return 0;
}

// False for 0 too, so UpdatePage(1) refuses an empty choice by the same test as an unsupported
// one.
bool CDlgWizardLogSetupLoggingMethod::IsMethodEnabled(uint16_t logType) const
{
    return logType >= 1 && logType <= 6 && m_radios[logType - 1]->isEnabled();
}

// A click on the checked radio unchecks it, as the group is not auto-exclusive; CheckMethodRadio
// puts the check back.
void CDlgWizardLogSetupLoggingMethod::OnMethodClicked(uint16_t logType)
{
    ShowMethodDescription(logType);
    CheckMethodRadio(logType);
}

bool CDlgWizardLogSetupLoggingMethod::UpdatePage(int mode)
{
    CLogConfigurationData_s& config = *Config();
    if (mode == 0) {
        SelectMethod(config.logType);
        return true;
    }
    // Taken before SetLogType overwrites it, for the comparison below.
    const uint16_t previous = config.logType;
    const uint16_t checked = GetCheckedMethod();
    if (!IsMethodEnabled(checked)) {
        GetPromptSink().ShowBox(this, MessageText(kTypeNotSupportedText), kMessageBoxIconError);
        return false;
    }
    config.SetLogType(checked);
    // Loading on an unchanged type would overwrite sampling settings already edited in this run.
    // Going from type 1 to 5 loads the entries of 5; passing the page again with 5 loads nothing.
    if (config.logType != previous) {
        Host().LoadLastUsedEntries(config.logType);
    }
    return true;
}
