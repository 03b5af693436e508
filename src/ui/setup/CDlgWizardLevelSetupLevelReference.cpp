/*
 * Builds a page with one editable reference field and one read-only field showing the instrument's
 * live level, and moves the reference between the edit and the level record. UpdatePage drives it:
 * entering fits picture, heading, units and instruction to the record, then starts a timer whose
 * ticks reread the level; leaving checks the typed value, stores it and stops the timer.
 * SetConfigData has to come first, since without a record UpdatePage does nothing. The number
 * format is fetched once at construction and shared by all later readings, while the unit of the
 * last successful read on entry is kept for the range check.
 */
#include "ui/setup/CDlgWizardLevelSetupLevelReference.h"

#include "controls/BitmapResources.h"
#include "controls/CDpiTools.h"
#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/EntryPrompts.h"
#include "controls/HeldBoxes.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "services/CMVesk.h"
#include "services/GraphTemplate.h"
#include "sitedb/CLevelConfigurationData_s.h"
#include "sitedb/CSensorPortParameter_s.h"
#include "sitedb/MessageTexts.h"
#include "ui/setup/LevelReferenceRange.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include <vector>

namespace {

constexpr uint32_t kHeadingText = 1129;
constexpr uint32_t kSetNowText = 1130;
constexpr uint32_t kInstructionText = 1131;
constexpr uint32_t kFirstReadingText = 1295;
constexpr uint32_t kRemindText = 1132;
constexpr uint32_t kRemindExplanationText = 1133;
constexpr uint32_t kReadingText = 1119;
constexpr uint32_t kDepthToWaterInstruction = 627;
constexpr uint32_t kElevationInstruction = 626;
constexpr uint16_t kElevationParameter = 5;

CLabel* MakeLabel(QWidget* page, int id, bool bold)
{
    auto* label = new CLabel(page);
    SetControlId(label, id);
    label->SetTransparent(true);
    label->SetFontBold(bold);
    return label;
}

// Pure green in the bitmap is the colour key: those pixels show the page behind the icon.
CImageExt* MakeIcon(QWidget* page, int id)
{
    auto* icon = new CImageExt(page);
    SetControlId(icon, id);
    icon->SetBitmapResource(CDlgWizardLevelSetupLevelReference::kInformationBitmap);
    icon->SetTransparent(true);
    icon->SetTransparentColor(QColor(0, 255, 0));
    return icon;
}

QLineEdit* MakeEdit(QWidget* page, int id)
{
    auto* edit = new QLineEdit(page);
    SetControlId(edit, id);
    return edit;
}

} // namespace

// Each control gets its id as it is created, because the texts set at the end and the later
// lookups in UpdatePage find controls by id. Only the controls read or written often are also kept
// as members.
CDlgWizardLevelSetupLevelReference::CDlgWizardLevelSetupLevelReference(CMVesk& vesk, QWidget* parent)
    : QWidget(parent), m_vesk(vesk), m_background(LoadBitmapResource(kDepthToWaterBitmap))
{
    auto* layout = new QVBoxLayout(this);
    auto* heading = MakeLabel(this, kHeadingLabel, true);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(3, 1);
    auto* setNow = new QRadioButton(this);
    SetControlId(setNow, kSetNowRadio);
    grid->addWidget(setNow, 0, 0);
    m_reference = MakeEdit(this, kReferenceEdit);
    grid->addWidget(m_reference, 0, 1);
    grid->addWidget(MakeLabel(this, kReferenceUnitLabel, false), 0, 2);
    grid->addWidget(MakeIcon(this, kSetNowIcon), 1, 0, Qt::AlignRight | Qt::AlignTop);
    auto* instruction = MakeLabel(this, kInstructionLabel, false);
    instruction->setWordWrap(true);
    grid->addWidget(instruction, 1, 1, 1, 3);

    // The first-reading and reminder choices are shown but never offered here.
    auto* firstReading = new QRadioButton(this);
    SetControlId(firstReading, kFirstReadingRadio);
    firstReading->setEnabled(false);
    grid->addWidget(firstReading, 2, 0);
    auto* firstReadingEdit = MakeEdit(this, kFirstReadingEdit);
    firstReadingEdit->setEnabled(false);
    grid->addWidget(firstReadingEdit, 2, 1);
    auto* firstReadingUnit = MakeLabel(this, kFirstReadingUnitLabel, false);
    firstReadingUnit->setEnabled(false);
    grid->addWidget(firstReadingUnit, 2, 2);
    auto* remind = new QRadioButton(this);
    SetControlId(remind, kRemindRadio);
    remind->setEnabled(false);
    grid->addWidget(remind, 3, 0);
    grid->addWidget(MakeIcon(this, kRemindIcon), 4, 0, Qt::AlignRight | Qt::AlignTop);
    auto* remindExplanation = MakeLabel(this, kRemindLabel, false);
    remindExplanation->setWordWrap(true);
    remindExplanation->setEnabled(false);
    grid->addWidget(remindExplanation, 4, 1, 1, 3);

    grid->addWidget(MakeLabel(this, kReadingLabel, true), 5, 0);
    m_reading = MakeEdit(this, kReadingEdit);
    m_reading->setReadOnly(true);
    grid->addWidget(m_reading, 5, 1);
    grid->addWidget(MakeLabel(this, kReadingUnitLabel, false), 5, 2);
    layout->addLayout(grid);
    layout->addStretch(1);

    SetDlgItemTextById(this, kHeadingLabel, kHeadingText, 1);
    SetDlgItemTextById(this, kSetNowRadio, kSetNowText, 1);
    SetDlgItemTextById(this, kInstructionLabel, kInstructionText, 0);
    SetDlgItemTextById(this, kFirstReadingRadio, kFirstReadingText, 1);
    SetDlgItemTextById(this, kRemindRadio, kRemindText, 1);
    SetDlgItemTextById(this, kRemindLabel, kRemindExplanationText, 0);
    SetDlgItemTextById(this, kReadingLabel, kReadingText, 1);
    // Asked once, so the periodic refresh costs one level read and no parameter read. If the
    // device is not ready at this moment, the page keeps the default format for its lifetime.
    m_format = LevelNumberFormat(m_vesk);
    // The other two radios are disabled, so this one stays the effective choice and UpdatePage
    // stores its mode without looking at the radios.
    setNow->setChecked(true);

    // Only prepared here; the timer starts when UpdatePage has shown a first reading.
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &CDlgWizardLevelSetupLevelReference::OnRefresh);
}

CWideString CDlgWizardLevelSetupLevelReference::LevelNumberFormat(CMVesk& vesk)
{
    CWideString format = u"%.3f";
    std::vector<CSensorPortParameter_s> parameters;
    // The readiness test comes first, so a device that is not ready is not asked for its
    // parameters.
    if (!vesk.IsDeviceReady() || vesk.RefreshSensorParameters(parameters, false) != 0) {
        return format;
    }
    for (const CSensorPortParameter_s& parameter : parameters) {
        // The first match in the instrument's own order decides, not the lowest id: for ids 1, 5,
        // 3 the format of 5 is taken and the loop ends.
        if (parameter.parameterId >= 3 && parameter.parameterId <= 5) {
            GetParameterNumberFormat(parameter.parameterId, format);
            break;
        }
    }
    return format;
}

// Works on the edit and format it is handed and touches no page member, so other pages can call
// it. The unit is passed on only after a successful read; on failure the caller's variable keeps
// its value.
bool CDlgWizardLevelSetupLevelReference::ShowLevelReading(CMVesk& vesk, const CWideString& format,
                                                          QLineEdit* edit, uint16_t* unitId)
{
    float level = 0.0f;
    uint16_t unit = 0;
    if (vesk.ReadLevel(&level, &unit) != 0) {
        return false;
    }
    // A level of 1.5 with the default format shows as "1.500".
    edit->setText(ToQString(CWideString(format.GetBuffer(), static_cast<double>(level))));
    if (unitId) {
        *unitId = unit;
    }
    return true;
}

// Leaving writes to the record only after every check has passed, so a refusal leaves record,
// timer and unread flag as they were. Entering reads the record but does not change it.
bool CDlgWizardLevelSetupLevelReference::UpdatePage(int leaving)
{
    if (!m_config) {
        return true;
    }
    if (leaving != 0) {
        float value = 0.0f;
        // The order matters: the text must parse before its value can be checked against the range
        // for the level unit. That unit is 0 until a level read on entry has succeeded.
        if (!ReadFloatEntry(m_reference, value) || !AcceptLevelReference(m_reference, value, m_levelUnit)) {
            return false;
        }
        m_config->levelReferenceValue = value;
        m_config->levelReferenceMode = kSetReferenceNow;
        // The record now holds a value the user entered, so coming back to the page shows it
        // instead of an empty field.
        m_referenceUnread = false;
        m_refresh.stop();
        return true;
    }
    // Only parameter 5 selects the elevation picture and instruction; every other value gets the
    // depth-to-water pair.
    const bool elevation = m_config->measurementMode == kElevationParameter;
    m_background = LoadBitmapResource(elevation ? kElevationBitmap : kDepthToWaterBitmap);
    const CWideString prompt = LevelReferencePromptText(m_config->levelSubCategory);
    // With no prompt for the output, the heading keeps the text it already has.
    if (!prompt.IsEmpty()) {
        FindControl<CLabel>(this, kHeadingLabel)->SetText(ToQString(prompt));
    }
    float level = 0.0f;
    uint16_t unit = 0;
    // This read is for the unit, which the labels and the range check on leaving need. The reading
    // field is filled by a second read further down.
    if (ReadLevelQuietly(level, unit)) {
        m_levelUnit = unit;
        const QString unitName = ToQString(GetUnitName(unit));
        for (const int id : {kReferenceUnitLabel, kReadingUnitLabel, kFirstReadingUnitLabel}) {
            FindControl<CLabel>(this, id)->SetText(unitName);
        }
    }
    SetDlgItemTextById(this, kInstructionLabel, elevation ? kElevationInstruction : kDepthToWaterInstruction,
                       0);
    // A failed first reading leaves the timer unstarted, so an instrument that does not answer is
    // not polled every interval.
    if (ShowLevelReadingQuietly()) {
        m_refresh.start();
    }
    // The %g format drops trailing zeros, so 2.5 appears as "2.5" whatever number of digits the
    // live reading uses.
    m_reference->setText(m_referenceUnread ? QString()
                                           : ToQString(CWideString(
                                                 u"%g", static_cast<double>(m_config->levelReferenceValue))));
    // The background may have been swapped above, and it is drawn only in paintEvent, so a repaint
    // has to be requested.
    update();
    return true;
}

bool CDlgWizardLevelSetupLevelReference::ReadLevelQuietly(float& level, uint16_t& unit)
{
    // Has to be a named local: it lives until the function returns and so covers the whole read,
    // whereas an unnamed temporary would be gone before the read began.
    const HeldBoxes quiet;
    return m_vesk.ReadLevel(&level, &unit) == 0;
}

bool CDlgWizardLevelSetupLevelReference::ShowLevelReadingQuietly()
{
    const HeldBoxes quiet;
    return ShowLevelReading(m_vesk, m_format, m_reading);
}

// One failed read ends the polling and leaves the last good value on display. The timer runs again
// only when the page is next entered and a reading succeeds.
void CDlgWizardLevelSetupLevelReference::OnRefresh()
{
    if (!ShowLevelReadingQuietly()) {
        m_refresh.stop();
    }
}

// The bitmap goes on the page itself, and Qt paints child widgets after their parent, so the
// controls stay on top of it.
void CDlgWizardLevelSetupLevelReference::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_background.isNull()) {
        return;
    }
    QPainter painter(this);
    CDpiTools().DrawScaledBitmap(0, 0, painter, m_background);
}
