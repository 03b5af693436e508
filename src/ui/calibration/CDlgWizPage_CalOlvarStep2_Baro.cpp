/*
 * Keeps one value, m_value, that can be read as a pressure or as an elevation, and shows it in two
 * fields of which one is open for typing. Activation fills it from the engine's last barometric
 * reading; typing, a mode click or a unit change updates the value or its texts, and then IsValid
 * decides on Next and Back. Both buttons write the value in millibar through the engine.
 * ShowRanges has to run before IsValid whenever a unit changes, because the limits are held in the
 * chosen units.
 */
#include "ui/calibration/CDlgWizPage_CalOlvarStep2_Baro.h"

#include "controls/AppProfileSection.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "families/ISensor_Interface.h"
#include "foundation/TextFormat.h"
#include "services/CCalDataOlvar.h"
#include "texts/ProgramTexts.h"
#include "ui/calibration/CDlgWizFrame_Cal.h"
#include "ui/calibration/CalPageControls.h"
#include "ui/setup/BaroEntryTexts.h"
#include "ui/setup/ReadBackAfterFailure.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Built on the first call and shared by all later ones.
const AppProfileSection& Profile()
{
    static const AppProfileSection profile(QStringLiteral("Sensors"));
    return profile;
}
// With the first ids in the header these counts give the last ones: 17 + 9 - 1 = 25 and 34 + 5 - 1
// = 38.
constexpr int kPressureUnitCount = 9;
constexpr int kElevationUnitCount = 5;

constexpr const char16_t* kOutsideRangeText = u"Please enter a value within %s.";

} // namespace

CDlgWizPage_CalOlvarStep2_Baro::CDlgWizPage_CalOlvarStep2_Baro(CDlgWizFrame_Cal& frame, CCalDataOlvar& engine)
    : CDlgWizPage_CalBase(frame, ProgramTextString(u"DO Calibration - Configure Barometric Pressure"), 573),
      m_engine(engine)
{
    auto* layout = new QVBoxLayout(this);
    m_hint = NewCalLabel(this, kHintLabel, QString());
    layout->addWidget(m_hint);
    auto* grid = new QGridLayout;
    m_pressureRadio = new QRadioButton(ProgramTextString(u"Enter Barometric Pressure"), this);
    SetControlId(m_pressureRadio, kPressureRadio);
    grid->addWidget(m_pressureRadio, 0, 0, 1, 3);
    QLabel* pressureLabel = NewCalLabel(this, 2149, MessageTextWithSuffix(10314, 1));
    grid->addWidget(pressureLabel, 1, 0);
    m_pressure = NewCalField(this, kPressureEdit, false);
    grid->addWidget(m_pressure, 1, 1);
    QLabel* pressureUnitLabel = NewCalLabel(this, 2160, MessageTextWithSuffix(1035, 1));
    grid->addWidget(pressureUnitLabel, 2, 0);
    m_pressureUnits = NewCalList(this, kPressureUnitList);
    grid->addWidget(m_pressureUnits, 2, 1);
    m_pressureRange = NewCalLabel(this, kPressureRange, QString());
    grid->addWidget(m_pressureRange, 1, 2);

    m_elevationRadio =
        new QRadioButton(ProgramTextString(u"Enter Elevation (Approx Barometric Pressure)"), this);
    SetControlId(m_elevationRadio, kElevationRadio);
    grid->addWidget(m_elevationRadio, 3, 0, 1, 3);
    QLabel* elevationLabel = NewCalLabel(this, 2155, MessageTextWithSuffix(1138, 1));
    grid->addWidget(elevationLabel, 4, 0);
    m_elevation = NewCalField(this, kElevationEdit, false);
    grid->addWidget(m_elevation, 4, 1);
    QLabel* elevationUnitLabel = NewCalLabel(this, 2159, MessageTextWithSuffix(1035, 1));
    grid->addWidget(elevationUnitLabel, 5, 0);
    m_elevationUnits = NewCalList(this, kElevationUnitList);
    grid->addWidget(m_elevationUnits, 5, 1);
    m_elevationRange = NewCalLabel(this, kElevationRange, QString());
    grid->addWidget(m_elevationRange, 4, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();

    // The radio buttons stay out of both groups: ShowMode disables a whole group, and the button
    // of the disabled side must remain clickable to switch back.
    m_pressureGroup = {pressureLabel, m_pressure, pressureUnitLabel, m_pressureUnits, m_pressureRange};
    m_elevationGroup = {elevationLabel, m_elevation, elevationUnitLabel, m_elevationUnits, m_elevationRange};
    // The entries follow the unit ids without a gap, so a list index is the id less the first id.
    // The unit handlers and OnInitDialog rely on this order.
    for (int k = 0; k < kPressureUnitCount; ++k) {
        m_pressureUnits->addItem(
            ToQString(GetUnitAbbreviation(static_cast<uint16_t>(kFirstPressureUnit + k))));
    }
    for (int k = 0; k < kElevationUnitCount; ++k) {
        m_elevationUnits->addItem(
            ToQString(GetUnitAbbreviation(static_cast<uint16_t>(kFirstElevationUnit + k))));
    }
    FilterNumberField(m_pressure, {false, true, 8});
    FilterNumberField(m_elevation, {true, true, 8});
    // Both clicked and activated come only from the user, so setChecked in ShowMode and
    // setCurrentIndex in OnInitDialog do not run these handlers.
    connect(m_pressureRadio, &QRadioButton::clicked, this, &CDlgWizPage_CalOlvarStep2_Baro::OnPressureMode);
    connect(m_elevationRadio, &QRadioButton::clicked, this, &CDlgWizPage_CalOlvarStep2_Baro::OnElevationMode);
    connect(m_pressureUnits, &QComboBox::activated, this,
            &CDlgWizPage_CalOlvarStep2_Baro::OnPressureUnitChanged);
    connect(m_elevationUnits, &QComboBox::activated, this,
            &CDlgWizPage_CalOlvarStep2_Baro::OnElevationUnitChanged);
}

// Restores the units and the mode of the last use. The value itself is not stored; it comes from
// the probe's reading in OnSetActive.
bool CDlgWizPage_CalOlvarStep2_Baro::OnInitDialog()
{
    CDlgWizPage_CalBase::OnInitDialog();
    m_pressureUnit = static_cast<uint16_t>(Profile().GetInt(QStringLiteral("LastBaroUnitsId"), kMillibar));
    m_elevationUnit = static_cast<uint16_t>(Profile().GetInt(QStringLiteral("LastElevUnitsId"), 35));
    // A stored id outside the list would give an index with no entry, so it falls back to the
    // default.
    if (m_pressureUnit < kFirstPressureUnit || m_pressureUnit >= kFirstPressureUnit + kPressureUnitCount) {
        m_pressureUnit = kMillibar;
    }
    if (m_elevationUnit < kFirstElevationUnit ||
        m_elevationUnit >= kFirstElevationUnit + kElevationUnitCount) {
        m_elevationUnit = 35;
    }
    // Millibar, id 21, is entry 21 - 17 = 4; elevation unit 35 is entry 1.
    m_pressureUnits->setCurrentIndex(m_pressureUnit - kFirstPressureUnit);
    m_elevationUnits->setCurrentIndex(m_elevationUnit - kFirstElevationUnit);
    // Written back at once, so a stored id that was refused is replaced by the one in use.
    Profile().WriteInt(QStringLiteral("LastBaroUnitsId"), m_pressureUnit);
    Profile().WriteInt(QStringLiteral("LastElevUnitsId"), m_elevationUnit);
    // Only a stored 0 means elevation; any other number counts as pressure.
    m_mode = Profile().GetInt(QStringLiteral("UseBaroType"), 1) == 0 ? 0 : 1;
    ShowMode();
    return true;
}

// Brings the radio buttons and the enabled fields in line with m_mode. The two buttons share a
// parent, so checking one unchecks the other.
void CDlgWizPage_CalOlvarStep2_Baro::ShowMode()
{
    const bool pressure = m_mode == 1;
    (pressure ? m_pressureRadio : m_elevationRadio)->setChecked(true);
    for (QWidget* control : m_pressureGroup) {
        control->setEnabled(pressure);
    }
    for (QWidget* control : m_elevationGroup) {
        control->setEnabled(!pressure);
    }
}

// Keeps the limits in the units now picked, so that IsValid can compare the typed number without
// converting it. The range labels also feed the hint of EnableNavigation.
void CDlgWizPage_CalOlvarStep2_Baro::ShowRanges()
{
    m_pressureMin = BaroElevationValue_s::GetMinimum(BaroElevationValue_s::kPressure, m_pressureUnit);
    m_pressureMax = BaroElevationValue_s::GetMaximum(BaroElevationValue_s::kPressure, m_pressureUnit);
    m_elevationMin = BaroElevationValue_s::GetMinimum(BaroElevationValue_s::kElevation, m_elevationUnit);
    m_elevationMax = BaroElevationValue_s::GetMaximum(BaroElevationValue_s::kElevation, m_elevationUnit);
    m_pressureRange->setText(BaroRangeText(m_pressureMin, m_pressureMax, m_pressureUnit));
    m_elevationRange->setText(BaroRangeText(m_elevationMin, m_elevationMax, m_elevationUnit));
}

void CDlgWizPage_CalOlvarStep2_Baro::SetText(QLineEdit* edit, const QString& text)
{
    // A text the page writes is not typed: it goes past the number filter's refocus.
    edit->setText(text);
}

// Rewrites one field from m_value in that field's own unit. Called for the opposite field after an
// entry, it does the conversion between pressure and elevation.
void CDlgWizPage_CalOlvarStep2_Baro::RefreshText(uint32_t kind)
{
    if (kind == BaroElevationValue_s::kPressure) {
        SetText(m_pressure, FormatSignificantDigits(m_value.GetValue(kind, m_pressureUnit), 6));
    } else {
        SetText(m_elevation, FormatSignificantDigits(m_value.GetValue(kind, m_elevationUnit), 6));
    }
}

// The ranges come first, since both IsValid and the hint depend on them. Without a reading the
// page still opens, with empty fields and both buttons off, and the message follows once that
// state is set.
bool CDlgWizPage_CalOlvarStep2_Baro::OnSetActive(int /*direction*/)
{
    ShowFrameTitle();
    ShowRanges();
    CalReading reading;
    if (!LastCalReading(m_engine, 2, reading)) {
        // Nothing to confirm: the page goes on only with a value the user enters.
        m_value = BaroElevationValue_s();
        SetText(m_pressure, QString());
        SetText(m_elevation, QString());
        EnableNavigation(false);
        Box(ProgramTextString(u"Failed to get current live baro reading."), kMessageBoxIconError);
        return true;
    }
    // Reading 2 is taken as millibar whatever unit is picked; RefreshText converts it for display.
    m_value.SetValue(reading.value, BaroElevationValue_s::kPressure, kMillibar);
    RefreshText(BaroElevationValue_s::kPressure);
    RefreshText(BaroElevationValue_s::kElevation);
    EnableNavigation(IsValid());
    return true;
}

bool CDlgWizPage_CalOlvarStep2_Baro::IsValid() const
{
    const QString pressureText = m_pressure->text().trimmed();
    // Checked in elevation mode too: the pressure field is emptied when an elevation is refused,
    // so an empty one means that there is no pressure to write.
    if (pressureText.isEmpty()) {
        return false;
    }
    float value = 0.0f;
    if (m_mode == 1) {
        // Both limits are included, and a text that is no number fails before the comparison.
        return ReadCalNumber(m_pressure, value) && value >= m_pressureMin && value <= m_pressureMax;
    }
    return ReadCalNumber(m_elevation, value) && value >= m_elevationMin && value <= m_elevationMax;
}

// Back is switched along with Next because it writes the value to the probe as well.
void CDlgWizPage_CalOlvarStep2_Baro::EnableNavigation(bool enable)
{
    if (enable) {
        EnableNextButton();
        EnableBackButton();
    } else {
        DisableNextButton();
        DisableBackButton();
    }
    // Next off says why: the typed field's range, in the language's decimal sign.
    const QString range = (m_mode == 1 ? m_pressureRange : m_elevationRange)->text();
    m_hint->setText(enable ? QString()
                           : QString::fromStdU16String(
                                 FormatTextOf(ProgramText(kOutsideRangeText), range.toStdU16String())));
}

void CDlgWizPage_CalOlvarStep2_Baro::SetMode(int mode)
{
    // Set first: ShowMode, IsValid and EnableNavigation all read it.
    m_mode = mode;
    ShowMode();
    Profile().WriteInt(QStringLiteral("UseBaroType"), mode);
    // The field being left is rewritten from m_value, so an unfinished or refused text does not
    // stay in it. The field now open keeps its text.
    RefreshText(mode == 1 ? BaroElevationValue_s::kElevation : BaroElevationValue_s::kPressure);
    EnableNavigation(IsValid());
}

// Takes a typed number into m_value and lets the other field follow. With millibar picked, an
// accepted 1013.25 becomes the held pressure, the elevation field shows the matching height, and
// the buttons come on if IsValid agrees.
void CDlgWizPage_CalOlvarStep2_Baro::OnNumberFieldChanged(QLineEdit* edit)
{
    // Typing sets the modified flag and setText clears it. Without this test, refreshing the other
    // field would count as an entry and convert the value back again.
    if (!edit->isModified()) {
        return; // the page's own text
    }
    const bool pressure = edit == m_pressure;
    float number = 0.0f;
    const bool read = ReadCalNumber(edit, number);
    // SetValue is reached only when the text is a number, so an unreadable text leaves m_value
    // alone.
    const bool accepted = read && m_value.SetValue(number,
                                                   pressure ? BaroElevationValue_s::kPressure
                                                            : BaroElevationValue_s::kElevation,
                                                   pressure ? m_pressureUnit : m_elevationUnit);
    QLineEdit* other = pressure ? m_elevation : m_pressure;
    if (accepted) {
        RefreshText(pressure ? BaroElevationValue_s::kElevation : BaroElevationValue_s::kPressure);
    } else {
        SetText(other, QString());
    }
    if (IsValid()) {
        EnableNavigation(true);
    } else {
        EnableNavigation(false);
        // A number that fails the page's check must not leave a converted partner beside it; in
        // elevation mode the emptied pressure also keeps IsValid false.
        SetText(other, QString());
    }
}

void CDlgWizPage_CalOlvarStep2_Baro::OnPressureUnitChanged()
{
    // The unit member goes in by reference and is changed there. Entry 4 gives 4 + 17 = 21,
    // millibar.
    ChangeUnit(BaroElevationValue_s::kPressure, m_pressureUnit,
               static_cast<uint16_t>(m_pressureUnits->currentIndex() + kFirstPressureUnit),
               QStringLiteral("LastBaroUnitsId"));
}

void CDlgWizPage_CalOlvarStep2_Baro::OnElevationUnitChanged()
{
    ChangeUnit(BaroElevationValue_s::kElevation, m_elevationUnit,
               static_cast<uint16_t>(m_elevationUnits->currentIndex() + kFirstElevationUnit),
               QStringLiteral("LastElevUnitsId"));
}

void CDlgWizPage_CalOlvarStep2_Baro::ChangeUnit(uint32_t kind, uint16_t& unit, uint16_t newUnit,
                                                const QString& profileValue)
{
    // The typed number stays and is taken in the new unit.
    const double number = m_value.GetValue(kind, unit);
    // This changes the page's member, which RefreshText and ShowRanges read below.
    unit = newUnit;
    const bool inRange = m_value.SetValue(number, kind, unit);
    const uint32_t other = kind == BaroElevationValue_s::kPressure ? BaroElevationValue_s::kElevation
                                                                   : BaroElevationValue_s::kPressure;
    if (inRange) {
        RefreshText(other);
    } else {
        SetText(other == BaroElevationValue_s::kPressure ? m_pressure : m_elevation, QString());
    }
    // The limits must be in the new unit before IsValid compares against them.
    ShowRanges();
    if (IsValid() && inRange) {
        EnableNavigation(true);
    } else {
        EnableNavigation(false);
        // Emptied whichever unit was changed, so IsValid stays false until a new entry fills the
        // field.
        SetText(m_pressure, QString());
    }
    // Remembered even when the number was refused, because the list already shows the new unit.
    Profile().WriteInt(profileValue, unit);
}

// Sends the held value in millibar, whatever the mode and units on show. False is returned when
// the write fails.
bool CDlgWizPage_CalOlvarStep2_Baro::OnWizardNextOrBack()
{
    const float mbar = static_cast<float>(m_value.GetValue(BaroElevationValue_s::kPressure, kMillibar));
    // Lives until the method returns, so the report and read-back of a failed write also run
    // within it.
    InstrumentSequence sequence(this, Frame().Vesk(),
                                ProgramTextString(u"Writing the barometric pressure to the probe..."));
    // A code with the top bit set is negative as a signed number and means failure; zero and
    // positive codes pass.
    if (const uint32_t result = m_engine.SetLiveBarometricPressure(mbar); static_cast<int32_t>(result) < 0) {
        if (ReportWriteFailure(result)) {
            sequence.LineLost();
        }
        return false;
    }
    return true;
}

bool CDlgWizPage_CalOlvarStep2_Baro::ReportWriteFailure(uint32_t code)
{
    // A write whose answer was lost may have been taken: the user learns the pressure the probe now
    // holds, or that this is unknown. Next writes it again; a line that is gone is not asked again.
    TWSystem::ISensor_Interface* sensor = Frame().Sensor();
    // Either step may give null. The failed write's code then stands in for the read-back result,
    // and as it is not 0 the text says that the pressure is unknown.
    TWSystem::ISensor_Zephal* probe = sensor ? sensor->AsZephal() : nullptr;
    float held = 0.0f;
    bool lineGone = false;
    const uint32_t readBack = probe ? ReadBackAfterFailure(
                                          this, Frame().Vesk(), code,
                                          [&] { return probe->GetLiveBarometricPressure(held); }, lineGone)
                                    : code;
    // The held number is shown only after a read-back of 0; otherwise it may still be the initial
    // 0.0.
    const QString heldText =
        readBack == 0
            ? QString::fromUtf16(ProgramText(u"The probe's live barometric pressure is now %1 mbar."))
                  .arg(FormatSignificantDigits(held, 6))
            : ReadBackFailureText(readBack, u"The probe's live barometric pressure could not be read back: "
                                            u"whether it took the new one is unknown.");
    Box(ErrorMessageBoxText(ProgramTextString(u"Failed to update live baro reading."), code) +
            QStringLiteral("\n\n") + heldText,
        kMessageBoxIconError);
    // Told after the box, so the user first learns which write failed. The return value lets the
    // caller mark its sequence too.
    if (lineGone) {
        TellLineLost();
    }
    return lineGone;
}
