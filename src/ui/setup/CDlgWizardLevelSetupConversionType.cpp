/*
 * Lets the user choose the water density on a level wizard page and keeps the choice in a record
 * that SetConfigData lends to it. UpdatePage(0) asks the instrument again and refills the page,
 * and UpdatePage(1) checks the entry and stores it in the record. Clicks and refills both go
 * through SelectChoice, which keeps radios, field, buttons and description in step and may open a
 * configuration popup. The popups edit the same record, so the field is updated from it after an
 * accepted one.
 */
#include "ui/setup/CDlgWizardLevelSetupConversionType.h"

#include "controls/BitmapResources.h"
#include "controls/CDpiTools.h"
#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/LongWait.h"
#include "controls/UnreadInstrumentValues.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "modbus/CModbusComm.h"
#include "modbus/ModbusResultCodes.h"
#include "services/CMVesk.h"
#include "sitedb/CLevelConfigurationData_s.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/logging/CDlgWizardLogSetupConversionAdvanced.h"
#include "ui/logging/CDlgWizardLogSetupDynamicSpGravity.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

namespace {

constexpr uint32_t kPromptText = 1122;
constexpr uint32_t kGravityText = 1127;
constexpr uint32_t kConfigureText = 1128;
constexpr uint32_t kMeasuredDensityText = 1371;
constexpr float kLowestGravity = 0.1f;
constexpr float kHighestGravity = 10.0f;
// The range excludes 0, which UpdatePage takes as "no dynamic factor in use": choosing dynamic
// density while the record's factor is still 0 is refused.
constexpr float kLowestFactor = 0.9f;
constexpr float kHighestFactor = 1.1f;
constexpr uint32_t kDynamicModeTimeoutMs = 500;
constexpr uint16_t kDynamicModeRetries = 2;

// The value of the fixed water choices 1 to 3; 0 for the others.
float FixedGravity(uint16_t choice)
{
    switch (choice) {
    case 1:
        return 0.999f;
    case 2:
        return 1.012f;
    case 3:
        return 1.024f;
    default:
        return 0.0f;
    }
}

} // namespace

CDlgWizardLevelSetupConversionType::CDlgWizardLevelSetupConversionType(CMVesk& vesk, QWidget* parent)
    : QWidget(parent), m_vesk(vesk), m_deviceType(vesk.GetDeviceType()),
      m_background(LoadBitmapResource(kBackgroundBitmap))
{
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new CLabel(this);
    SetControlId(prompt, kPromptLabel);
    prompt->SetTransparent(true);
    prompt->SetFontBold(true);
    layout->addWidget(prompt);

    auto* choices = new QGridLayout;
    choices->setColumnStretch(0, 1);
    int row = 0;
    for (const Choice& choice : kChoices) {
        auto* radio = new QRadioButton(this);
        // The id comes before the text, because SetDlgItemTextById finds the control by its id.
        SetControlId(radio, choice.radioId);
        // The page keeps exactly one radio checked itself.
        radio->setAutoExclusive(false);
        SetDlgItemTextById(this, choice.radioId, choice.textId, 0);
        choices->addWidget(radio, row, 0);
        // Qt emits clicked for the user's click but not for setChecked, so SelectChoice can set
        // the radios without being called again from here.
        connect(radio, &QAbstractButton::clicked, this, [this, c = choice.choice] { SelectChoice(c); });
        if (choice.choice == kFixedDensityChoice || choice.choice == kDynamicDensityChoice) {
            auto* configure = new QPushButton(this);
            const int id =
                choice.choice == kFixedDensityChoice ? kFixedDensityConfigure : kDynamicDensityConfigure;
            SetControlId(configure, id);
            SetDlgItemTextById(this, id, kConfigureText, 0);
            configure->setEnabled(false);
            choices->addWidget(configure, row, 1);
            // Both buttons share one handler; OnConfigure tells them apart by the checked radio,
            // and SelectChoice enables a button only while its own radio is checked.
            connect(configure, &QAbstractButton::clicked, this,
                    &CDlgWizardLevelSetupConversionType::OnConfigure);
            (choice.choice == kFixedDensityChoice ? m_fixedConfigure : m_dynamicConfigure) = configure;
        }
        ++row;
    }
    layout->addLayout(choices);

    auto* value = new QHBoxLayout;
    auto* gravityLabel = new CLabel(this);
    SetControlId(gravityLabel, kGravityLabel);
    gravityLabel->SetTransparent(true);
    value->addWidget(gravityLabel);
    m_edit = new QLineEdit(this);
    SetControlId(m_edit, kGravityEdit);
    value->addWidget(m_edit);
    value->addStretch(1);
    layout->addLayout(value);

    auto* explanation = new QHBoxLayout;
    auto* icon = new CImageExt(this);
    SetControlId(icon, kInformationIcon);
    icon->SetBitmapResource(kInformationBitmap);
    icon->SetTransparent(true);
    icon->SetTransparentColor(QColor(0, 255, 0));
    explanation->addWidget(icon, 0, Qt::AlignTop);
    auto* description = new CLabel(this);
    SetControlId(description, kDescriptionLabel);
    description->SetTransparent(true);
    description->setWordWrap(true);
    explanation->addWidget(description, 1);
    layout->addLayout(explanation);
    layout->addStretch(1);

    SetDlgItemTextById(this, kPromptLabel, kPromptText, 1);
    SetDlgItemTextById(this, kGravityLabel, kGravityText, 0);
    // Entry 5 of kChoices has to stay the dynamic density choice: its radio is disabled or renamed
    // here by index.
    auto* dynamic = FindControl<QAbstractButton>(this, kChoices[5].radioId);
    if (m_deviceType != kDynamicFactorSonde && m_deviceType != kMultiSensorSonde) {
        dynamic->setEnabled(false);
        m_dynamicConfigure->setEnabled(false);
    }
    dynamic->setText(m_deviceType == kMultiSensorSonde ? ProgramTextString(u"Dynamic density")
                                                       : MessageText(kChoices[5].textId));
    // SelectChoice never enables this button for the multi-sensor sonde, so it is hidden there.
    m_dynamicConfigure->setVisible(m_deviceType != kMultiSensorSonde);
}

// The record is borrowed, not copied: it must stay valid while the page is in use. Null is
// accepted, and UpdatePage and OnConfigure then do nothing.
void CDlgWizardLevelSetupConversionType::SetConfigData(CLevelConfigurationData_s* config)
{
    m_config = config;
    if (m_config) {
        ShowGravity(m_config->specificGravity);
    }
}

// UpdatePage(1) parses this text back, so six decimals are the precision that survives: 0.999f is
// shown as 0.999000, and a seventh decimal is lost on leaving the page.
void CDlgWizardLevelSetupConversionType::ShowGravity(float value)
{
    m_edit->setText(ToQString(CWideString(u"%1.6f", static_cast<double>(value))));
}

void CDlgWizardLevelSetupConversionType::SetEditWritable(bool writable)
{
    m_edit->setEnabled(writable);
    m_edit->setReadOnly(!writable);
}

// Checks the one radio that matches and sets everything that depends on it. A number that is not
// in kChoices leaves every radio unchecked, and CheckedChoice then answers 4.
void CDlgWizardLevelSetupConversionType::SelectChoice(uint16_t choice)
{
    uint32_t descriptionId = 0;
    for (const Choice& c : kChoices) {
        FindControl<QAbstractButton>(this, c.radioId)->setChecked(c.choice == choice);
        if (c.choice == choice) {
            descriptionId = c.descriptionId;
        }
    }
    const float recordGravity = m_config ? m_config->specificGravity : 0.999f;
    bool openPopup = false;
    switch (choice) {
    case 1:
    case 2:
    case 3:
        ShowGravity(FixedGravity(choice));
        SetEditWritable(false);
        m_fixedConfigure->setEnabled(false);
        m_dynamicConfigure->setEnabled(false);
        break;
    case 4:
    case kFixedDensityChoice:
        // A text already there is kept as the starting point: going from choice 2 to 4 leaves
        // 1.012000 to be edited. The record's gravity is used only for an empty field, as after
        // dynamic density.
        if (m_edit->text().isEmpty()) {
            ShowGravity(recordGravity);
        }
        SetEditWritable(choice == 4);
        m_fixedConfigure->setEnabled(choice == kFixedDensityChoice);
        m_dynamicConfigure->setEnabled(false);
        openPopup = choice == kFixedDensityChoice && m_initialised;
        break;
    case kDynamicDensityChoice:
        // No single gravity applies to this choice, and UpdatePage(1) does not parse the field for
        // it.
        m_edit->clear();
        SetEditWritable(false);
        m_fixedConfigure->setEnabled(false);
        if (m_deviceType == kMultiSensorSonde) {
            // The sonde measures the density itself: nothing to configure.
            descriptionId = kMeasuredDensityText;
        } else {
            m_dynamicConfigure->setEnabled(true);
            openPopup = m_initialised;
        }
        break;
    default:
        break;
    }
    SetDlgItemTextById(this, kDescriptionLabel, descriptionId, 0);
    // Comes last because the popup is modal and OnConfigure looks at the checked radio: the page
    // behind it must already show the new choice.
    if (openPopup) {
        OnConfigure();
    }
}

uint16_t CDlgWizardLevelSetupConversionType::CheckedChoice() const
{
    for (const Choice& c : kChoices) {
        if (FindControl<QAbstractButton>(this, c.radioId)->isChecked()) {
            return c.choice;
        }
    }
    return 4;
}

void CDlgWizardLevelSetupConversionType::OnConfigure()
{
    if (!m_config) {
        return;
    }
    if (CheckedChoice() != kDynamicDensityChoice) {
        CDlgWizardLogSetupConversionAdvanced popup(this);
        popup.SetConfigData(m_config);
        if (popup.exec() == QDialog::Accepted) {
            // The field must follow the record, because UpdatePage(1) overwrites the record's
            // gravity with the field's text.
            ShowGravity(m_config->specificGravity);
        }
        return;
    }
    CDlgWizardLogSetupDynamicSpGravity popup(this);
    popup.SetConfigData(m_config);
    if (popup.exec() == QDialog::Accepted) {
        m_edit->clear();
    }
}

// Holding the shared pointer keeps the channel alive during the read. Without a channel the mode
// is left untouched and the no-connection code is returned.
uint32_t CDlgWizardLevelSetupConversionType::ReadDynamicMode(uint16_t& mode) const
{
    const std::shared_ptr<CModbusComm> channel = m_vesk.GetChannel();
    return channel ? channel->ReadUShort(m_vesk.GetDeviceAddress(), kDynamicModeRegister, mode,
                                         kDynamicModeTimeoutMs, kDynamicModeRetries)
                   : kMbNoConnection;
}

// With 0 the page is refilled and the result is true even when reads failed; with another value
// the entry is checked, and false means that the wizard must stay on this page.
bool CDlgWizardLevelSetupConversionType::UpdatePage(int leaving)
{
    if (!m_config) {
        return true;
    }
    if (leaving == 0) {
        std::optional<LongWait> wait(std::in_place, this,
                                     ProgramTextString(u"Reading the level set-up from the instrument..."));
        UnreadInstrumentValues reads;
        // A gravity that could not be read again is not kept as if read, whatever the page showed before:
        // its field is empty, the failure is told, and Finish takes only a typed gravity.
        // A gravity the wizard has told unread already is not told again.
        const bool toldUnread = m_gravityUnread;
        float gravity = 0.0f;
        // The repeated read bypasses the collector, so its failure adds no second message. A
        // success clears the flag, and a later failure is told again.
        m_gravityUnread = toldUnread ? m_vesk.GetSpecificGravity(gravity) != 0
                                     : !reads.FacadeRead(m_vesk.GetSpecificGravity(gravity),
                                                         MessageText(kGravityNotReadText));
        if (!m_gravityUnread) {
            m_config->specificGravity = gravity;
        }
        if (m_gravityUnread) {
            SelectChoice(kCustomGravityChoice);
            // Must follow SelectChoice, which fills an empty field with the record's old gravity.
            m_edit->clear();
        } else {
            // Shown before the choice is selected, because choices 4 and fixed density keep a text
            // they find: a value from an earlier visit would otherwise stay. Choices 1 to 3
            // replace it with their own value.
            ShowGravity(m_config->specificGravity);
            SelectChoice(static_cast<uint16_t>(SpecificGravityToChoice(m_config->specificGravity)));
        }
        // A dynamic density the instrument may use but did not tell is told, so that a fixed choice is not
        // taken for what it holds.
        if (m_deviceType == kDynamicFactorSonde) {
            float factor = 0.0f;
            if (reads.FacadeRead(m_vesk.GetDynamicSpecificGravityFactor(factor),
                                 ProgramTextString(u"Unable to get dynamic specific gravity factor."))) {
                m_config->dynamicSpecificGravityFactor = factor;
                // A factor such as 1.02 replaces the choice just derived from the gravity with
                // dynamic density; 0 leaves that choice standing.
                if (factor != 0.0f) {
                    SelectChoice(kDynamicDensityChoice);
                }
            }
        } else if (m_deviceType == kMultiSensorSonde) {
            uint16_t mode = 0;
            if (reads.ChannelRead(ReadDynamicMode(mode),
                                  ProgramTextString(u"Unable to read whether dynamic density is on.")) &&
                mode != 0) {
                SelectChoice(kDynamicDensityChoice);
            }
        }
        // Ends the wait before the failures are told; otherwise it would last until the block is
        // left, after Tell.
        wait.reset();
        // Set after the selections above, so that the first refill does not open a popup by
        // itself.
        m_initialised = true;
        reads.Tell(this);
        return true;
    }
    const uint16_t choice = CheckedChoice();
    // Stored before the checks: after a refusal the record holds the new water type with the old
    // gravity. OnFinish stops on false, so such a record is not saved.
    m_config->waterType = choice;
    if (choice != kDynamicDensityChoice) {
        float gravity = 0.0f;
        // Text that is no number gets the same refusal as a number out of range: "1.03" is stored,
        // while "12" and an empty field are refused.
        if (ParseFloatText(ToWideString(m_edit->text().trimmed()), &gravity) == 0 ||
            !IsFloatInRange(gravity, kLowestGravity, kHighestGravity)) {
            return RefuseOutsideRange(kLowestGravity, kHighestGravity);
        }
        m_config->specificGravity = gravity;
    } else if (m_deviceType != kMultiSensorSonde &&
               !IsFloatInRange(m_config->dynamicSpecificGravityFactor, kLowestFactor, kHighestFactor)) {
        return RefuseOutsideRange(kLowestFactor, kHighestFactor);
    }
    // Marks the two choices that have a configure button, fixed and dynamic density; the others
    // reset it to 0.
    m_config->advancedSpecificGravityUsed =
        choice == kFixedDensityChoice || choice == kDynamicDensityChoice ? 1 : 0;
    return true;
}

// The result is always false, so UpdatePage can return it directly as its refusal.
bool CDlgWizardLevelSetupConversionType::RefuseOutsideRange(float low, float high)
{
    MessageBoxFormat(kMessageBoxOk | kMessageBoxIconWarning, kRangeText, static_cast<double>(low),
                     static_cast<double>(high));
    m_edit->setFocus();
    return false;
}

// Qt paints child widgets after their parent, so the bitmap lies behind the controls and shows
// through the transparent labels. If it could not be loaded, the plain background remains.
void CDlgWizardLevelSetupConversionType::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_background.isNull()) {
        return;
    }
    QPainter painter(this);
    CDpiTools().DrawScaledBitmap(0, 0, painter, m_background);
}
