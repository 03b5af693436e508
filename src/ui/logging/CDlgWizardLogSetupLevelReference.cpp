/*
 * Ties a level log's depths to a known reference and shows a live depth, computed from pressure,
 * beside the choices. UpdatePage(0) copies the stored level set-up into the controls, takes one
 * reading that reports its failure, and starts the refresh timer when that reading worked;
 * UpdatePage(1) checks the entries and stores them. The radio handlers set the checks and the
 * enabled edits together, and UpdatePage(0) calls the same handlers to show a stored choice. The
 * timer state is shared by the fill, the timer event and the show and hide events, so a change to
 * one of them has to be weighed against the others.
 */
#include "ui/logging/CDlgWizardLogSetupLevelReference.h"

#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/EntryPrompts.h"
#include "controls/IPromptSink.h"
#include "controls/LongWait.h"
#include "controls/UnreadInstrumentValues.h"
#include "controls/WidgetTexts.h"
#include "services/CMVesk.h"
#include "services/GraphTemplate.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/CSensorPortParameter_s.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "texts/ProgramTexts.h"
#include "ui/logging/ILogSetupWizardHost.h"
#include "ui/logging/SamplingPageControls.h"
#include "ui/setup/LevelReferenceRange.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <vector>

namespace {

// In the order of the new reference, first reading and current reading rows; UpdatePage(0) finds
// the labels by these ids and gives them one common unit.
constexpr int kUnitLabels[] = {1915, 1665, 1951};
constexpr uint16_t kPressureParameterId = 2;
constexpr uint32_t kReferenceNotReadText = 416; // "Unable to read current depth reference."
constexpr uint32_t kPressureNotReadText = 388;  // "Unable to read Pressure."
// A unit stands level with the text of its field.
constexpr Qt::Alignment kUnitAlignment = Qt::AlignLeft | Qt::AlignVCenter;

// Six significant digits without trailing zeros: 12.5 shows as 12.5 and 1234.567 as 1234.57.
QString ReferenceValueText(float value)
{
    return ToQString(CWideString(u"%g", static_cast<double>(value)));
}

CImageExt* ReferenceIcon(QWidget* page, int id)
{
    auto* icon = new CImageExt(page);
    SetControlId(icon, id);
    icon->SetBitmapResource(442);
    icon->SetTransparentColor(QColor(0, 255, 0));
    icon->SetTransparent(true);
    // Pins the icon at the size it has by now, so the row layout cannot stretch it.
    icon->setFixedSize(icon->size());
    return icon;
}

} // namespace

// Config() is still null here, so the constructor builds controls and loads fixed texts; units,
// values and the checked choice wait for UpdatePage(0).
CDlgWizardLogSetupLevelReference::CDlgWizardLogSetupLevelReference(ILogSetupWizardHost& host, QWidget* parent)
    : CDlgWizardLogSetupPage(host, kTemplateId, kBackgroundBitmap, parent)
{
    auto* layout = new QVBoxLayout(this);
    CLabel* title = MakeLabel(this, kTitleLabel);
    title->SetFontBold(true);
    layout->addWidget(title);

    auto* grid = new QGridLayout;
    m_newReference = new QRadioButton(this);
    SetControlId(m_newReference, kNewReferenceRadio);
    m_newReferenceValue = MakeDecimalEdit(this, kNewReferenceEdit);
    m_firstReading = new QRadioButton(this);
    SetControlId(m_firstReading, kFirstReadingRadio);
    m_firstReadingValue = MakeDecimalEdit(this, kFirstReadingEdit);
    m_remindLater = new QRadioButton(this);
    SetControlId(m_remindLater, kRemindLaterRadio);
    for (QRadioButton* radio : {m_newReference, m_firstReading, m_remindLater}) {
        // An auto-exclusive group refuses to uncheck its checked button, which CheckAlone has to
        // be able to do.
        radio->setAutoExclusive(false);
    }
    grid->addWidget(m_newReference, 0, 0);
    grid->addWidget(m_newReferenceValue, 0, 1);
    grid->addWidget(MakeLabel(this, kUnitLabels[0]), 0, 2, kUnitAlignment);
    CLabel* description = MakeLabel(this, kDescriptionLabel);
    description->setWordWrap(true);
    auto* descriptionRow = new QHBoxLayout;
    descriptionRow->addWidget(ReferenceIcon(this, 1811), 0, Qt::AlignTop);
    descriptionRow->addWidget(description, 1);
    grid->addLayout(descriptionRow, 1, 0, 1, 3);
    grid->addWidget(m_firstReading, 2, 0);
    grid->addWidget(m_firstReadingValue, 2, 1);
    grid->addWidget(MakeLabel(this, kUnitLabels[1]), 2, 2, kUnitAlignment);
    grid->addWidget(m_remindLater, 3, 0, 1, 3);
    CLabel* note = MakeLabel(this, 1797);
    note->setWordWrap(true);
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(ReferenceIcon(this, 1812), 0, Qt::AlignTop);
    noteRow->addWidget(note, 1);
    grid->addLayout(noteRow, 4, 0, 1, 3);
    CLabel* current = MakeLabel(this, 1664);
    current->SetFontBold(true);
    m_currentReading = new QLineEdit(this);
    SetControlId(m_currentReading, kCurrentReadingEdit);
    m_currentReading->setReadOnly(true);
    grid->addWidget(current, 5, 0);
    grid->addWidget(m_currentReading, 5, 1);
    grid->addWidget(MakeLabel(this, kUnitLabels[2]), 5, 2, kUnitAlignment);
    layout->addLayout(grid);
    layout->addStretch(1);

    SetDlgItemTextById(this, kTitleLabel, 1129, 1);
    SetDlgItemTextById(this, kNewReferenceRadio, 1113, 1);
    SetDlgItemTextById(this, kDescriptionLabel, 1131, 0);
    SetDlgItemTextById(this, kFirstReadingRadio, 1148, 1);
    SetDlgItemTextById(this, kRemindLaterRadio, 1149, 1);
    SetDlgItemTextById(this, 1797, 1133, 0);
    SetDlgItemTextById(this, 1664, 1119, 1);
    LoadReadingFormat();

    // The clicked signal comes from the user's clicks and not from setChecked, so CheckAlone does
    // not set off these handlers again.
    connect(m_newReference, &QRadioButton::clicked, this, [this] { OnSetNow(); });
    connect(m_firstReading, &QRadioButton::clicked, this, [this] { OnFirstReading(); });
    connect(m_remindLater, &QRadioButton::clicked, this, [this] { OnRemindLater(); });
}

// Takes the depth format from the instrument's parameters. With several matches the last one wins;
// with none, m_readingFormat keeps its default of three decimals.
void CDlgWizardLogSetupLevelReference::LoadReadingFormat()
{
    std::vector<CSensorPortParameter_s> parameters;
    Host().Vesk().RefreshSensorParameters(parameters, false);
    for (const CSensorPortParameter_s& parameter : parameters) {
        CWideString format;
        // The id range is tested first, so the format is looked up for ids 3 to 5 alone, the ids a
        // level parameter can have on the measurement mode page.
        if ((parameter.parameterId >= 3 && parameter.parameterId <= 5) &&
            GetParameterNumberFormat(parameter.parameterId, format) != 0) {
            m_readingFormat = ToQString(format);
        }
    }
}

// Sets the whole group in one pass. Without auto-exclusion a click on a checked radio unchecks it,
// and this call checks it again, so a click cannot leave the group empty.
void CDlgWizardLogSetupLevelReference::CheckAlone(QRadioButton* radio)
{
    for (QRadioButton* each : {m_newReference, m_firstReading, m_remindLater}) {
        each->setChecked(each == radio);
    }
}

// Unlike the other two choices this one does not ask the instrument for its reference: the user is
// about to type a new one.
void CDlgWizardLogSetupLevelReference::OnSetNow()
{
    CheckAlone(m_newReference);
    m_newReferenceValue->setEnabled(true);
    m_firstReadingValue->setEnabled(false);
}

// The new reference edit is disabled here, yet UpdatePage(1) reads and stores it whatever the
// choice is, so it is given the instrument's own value when it holds no number.
void CDlgWizardLogSetupLevelReference::OnFirstReading()
{
    CheckAlone(m_firstReading);
    PrefillReferenceFromDevice();
    m_newReferenceValue->setEnabled(false);
    m_firstReadingValue->setEnabled(true);
}

// Neither edit can be changed under this choice, but both values are still stored with the page.
void CDlgWizardLogSetupLevelReference::OnRemindLater()
{
    CheckAlone(m_remindLater);
    PrefillReferenceFromDevice();
    m_newReferenceValue->setEnabled(false);
    m_firstReadingValue->setEnabled(false);
}

// Replaces an empty or non-numeric entry by the reference the instrument holds. A number already
// in the field is kept, so switching between the choices does not lose what the user typed.
void CDlgWizardLogSetupLevelReference::PrefillReferenceFromDevice()
{
    const QString text = m_newReferenceValue->text().trimmed();
    // While the page fills, the instrument is not asked, because UpdatePage(0) writes the stored
    // value into this edit right afterwards.
    if (m_filling || (!text.isEmpty() && IsNumericText(true, true, ToWideString(text)))) {
        return;
    }
    // A reference the instrument did not give is not shown as 0: the field stays empty and the user is told.
    UnreadInstrumentValues reads;
    float reference = 0.0f;
    if (reads.FacadeRead(Host().Vesk().GetLevelReference(reference), MessageText(kReferenceNotReadText))) {
        m_newReferenceValue->setText(ToQString(CWideString(u"%f", static_cast<double>(reference))));
    } else {
        m_newReferenceValue->clear();
    }
    // Comes after the field is settled, so the message appears over a page that already shows the
    // outcome.
    reads.Tell(this);
}

// Searches for the pressure parameter on the level parameter's port and reads that one; without a
// match it falls back on the instrument's general pressure reading. With the level on port 2 and
// pressure parameters on ports 1 and 2, the one on port 2 is read. Returns 0 on success, as
// UpdateLiveReading takes it.
uint32_t CDlgWizardLogSetupLevelReference::ReadLevelSensorPressure(const CLogConfigurationData_s& config,
                                                                   float& pressure, uint16_t& unit)
{
    // The depth is that of the level parameter's own sensor: on the multiparameter sonde it is not the
    // first one.
    CMVesk& vesk = Host().Vesk();
    const uint16_t port = config.GetLevelParameterConnection();
    std::vector<CSensorPortParameter_s> parameters;
    vesk.RefreshSensorParameters(parameters, false);
    for (const CSensorPortParameter_s& parameter : parameters) {
        if (parameter.sensorPort == port && parameter.parameterId == kPressureParameterId) {
            return vesk.ReadPressureReadingOf(port, parameter.parameterNumber, pressure, unit);
        }
    }
    return vesk.ReadPressureReading(pressure, unit);
}

// Serves both the first reading of a visit, with reads to collect the failure, and the timer,
// which passes none and so fails silently. On failure the edit keeps its text; clearing it is left
// to the caller.
bool CDlgWizardLogSetupLevelReference::UpdateLiveReading(UnreadInstrumentValues* reads)
{
    CMVesk& vesk = Host().Vesk();
    CLogConfigurationData_s* config = Config();
    if (!vesk.IsDeviceReady() || !config) {
        return false;
    }
    float pressure = 0.0f;
    uint16_t pressureUnit = 0;
    const uint32_t code = ReadLevelSensorPressure(*config, pressure, pressureUnit);
    // FacadeRead answers true for a good read, while the bare code is 0 for one, hence the
    // opposite tests.
    if (reads ? !reads->FacadeRead(code, MessageText(kPressureNotReadText)) : code != 0) {
        return false;
    }
    // A depth of 0 for want of a gravity still counts as a reading, so the refresh goes on.
    const float gravity = config->levelSetup.specificGravity;
    // Without a positive specific gravity (a dynamic one is stored as 0) there is no depth to show.
    const float depth = gravity > 0.0f ? ComputeWaterHeightFromPressure(pressure, pressureUnit, gravity,
                                                                        config->GetLevelParameterUnit())
                                       : 0.0f;
    // With the default format a depth of 1.23456 shows as 1.235.
    m_currentReading->setText(ToQString(
        CWideString(FormatTextOf(ToWideString(m_readingFormat).View(), static_cast<double>(depth)))));
    return true;
}

// Ticks of other timers go to the base class. After a failed read the timer stops and the last
// depth stays in the field; the next UpdatePage(0) is what starts it again.
void CDlgWizardLogSetupLevelReference::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_refresh.timerId()) {
        CDlgWizardLogSetupPage::timerEvent(event);
        return;
    }
    if (!UpdateLiveReading()) {
        m_refresh.stop();
    }
}

void CDlgWizardLogSetupLevelReference::hideEvent(QHideEvent* event)
{
    // Has to be noted before the stop, which would make it false. A timer that had already stopped
    // after a failed read is thus not revived by showEvent.
    m_resumeWhenShown = m_refresh.isActive();
    m_refresh.stop();
    CDlgWizardLogSetupPage::hideEvent(event);
}

void CDlgWizardLogSetupLevelReference::showEvent(QShowEvent* event)
{
    CDlgWizardLogSetupPage::showEvent(event);
    // UpdatePage(0) may have started the timer before the page is shown; the second test leaves
    // that one running undisturbed.
    if (m_resumeWhenShown && !m_refresh.isActive()) {
        m_refresh.start(kRefreshMs, this);
    }
    m_resumeWhenShown = false;
}

// Without a configuration there is nothing to fill or store, and the wizard may go on.
bool CDlgWizardLogSetupLevelReference::UpdatePage(int mode)
{
    CLogConfigurationData_s* config = Config();
    if (!config) {
        return true;
    }
    CLevelConfigurationData_s& level = config->levelSetup;
    if (mode == 0) {
        // Any other sub-category leaves the bitmap as it was last set.
        if (level.levelSubCategory == 4) {
            SetBackgroundBitmap(kBackgroundBitmap);
        } else if (level.levelSubCategory == 5) {
            SetBackgroundBitmap(kElevationBackgroundBitmap);
        }
        // Plain depth and other modes have no prompt of their own: the title stays empty.
        if (auto* title = FindControl<CLabel>(this, kTitleLabel)) {
            title->setText(ToQString(LevelReferencePromptText(level.measurementMode)));
        }
        const QString unit = ToQString(UnitIdToText(config->GetLevelParameterUnit()));
        for (const int id : kUnitLabels) {
            if (auto* label = FindControl<CLabel>(this, id)) {
                label->setText(unit);
            }
        }
        m_currentReading->setReadOnly(true);
        m_filling = true;
        // Mode 3 is the new reference; any other stored mode shows the first reading choice.
        if (level.levelReferenceMode == 3) {
            OnSetNow();
        } else {
            OnFirstReading();
        }
        // Has to follow the mode test, because a reminder is stored with mode 3 and would
        // otherwise show as a new reference.
        if (level.remindMeLater == 1) {
            OnRemindLater();
        }
        m_filling = false;
        SetDlgItemTextById(this, kDescriptionLabel, level.levelSubCategory == 5 ? 626 : 627, 0);
        m_newReferenceValue->setText(ReferenceValueText(level.levelReferenceValue));
        m_firstReadingValue->setText(ReferenceValueText(level.levelOffset));
        // Drops a pause left from an earlier visit, so that showEvent cannot restart the timer
        // when the read below fails.
        m_resumeWhenShown = false;
        bool live = false;
        {
            // The depth of an earlier visit is no reading of now: a failed read leaves the field empty.
            const LongWait wait(this, ProgramTextString(u"Reading the current depth..."));
            UnreadInstrumentValues reads;
            live = UpdateLiveReading(&reads);
            if (!live) {
                m_currentReading->clear();
            }
            reads.Tell(this);
        }
        if (live) {
            m_refresh.start(kRefreshMs, this);
        }
        return true;
    }
    float newReference = 0.0f, firstReading = 0.0f;
    // Both numbers are read whichever choice is checked, and nothing is stored until the checks
    // have passed, so a refusal leaves the configuration unchanged.
    if (!ReadFloatEntry(m_newReferenceValue, newReference) ||
        !ReadFloatEntry(m_firstReadingValue, firstReading)) {
        return false;
    }
    const uint16_t unit = config->GetLevelParameterUnit();
    // The reference check applies to the checked choice's value alone; with the reminder checked
    // neither value goes through it.
    if ((m_newReference->isChecked() && !AcceptLevelReference(m_newReferenceValue, newReference, unit)) ||
        (m_firstReading->isChecked() && !AcceptLevelReference(m_firstReadingValue, firstReading, unit))) {
        return false;
    }
    level.levelReferenceValue = newReference;
    level.levelOffset = firstReading;
    // The reminder also gets mode 3 and is told apart by remindMeLater: first reading stores 1 and
    // 0, new reference 3 and 0, reminder 3 and 1.
    level.levelReferenceMode = m_firstReading->isChecked() ? 1 : 3;
    level.remindMeLater = m_remindLater->isChecked() ? 1 : 0;
    // Stopped before the page is left, so the hideEvent that follows finds no active timer to
    // resume.
    m_refresh.stop();
    m_resumeWhenShown = false;
    return true;
}
