/*
 * Turns two list choices into the point count and targets of the engine. The lists are filled and
 * the last choices selected once, in OnInitDialog; each later choice or reading checks again
 * whether Next may be on. OnWizardNext hands the points to the engine and only then remembers the
 * choices. The live fields are emptied on each activation and filled from the engine's last
 * readings.
 */
#include "ui/calibration/CDlgWizPage_CalOlvarStep1_Setup.h"

#include "controls/AppProfileSection.h"
#include "controls/DialogUtilities.h"
#include "controls/WidgetTexts.h"
#include "services/CCalDataOlvar.h"
#include "services/CalStandardNameTable.h"
#include "ui/calibration/CalPageControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const AppProfileSection& Profile()
{
    static const AppProfileSection profile(QStringLiteral("Sensors\\Calibration\\Olvar"));
    return profile;
}

bool IsSaturation(int32_t code)
{
    return code == kCalStandardSaturation100 || code == kCalStandardSaturation0;
}

} // namespace

// The base is built before m_engine, so RestoreOf takes the parameter and not the member.
CDlgWizPage_CalOlvarStep1_Setup::CDlgWizPage_CalOlvarStep1_Setup(CDlgWizFrame_Cal& frame,
                                                                 CCalDataOlvar& engine)
    : CDlgWizPage_CalRestoreBase(frame, ProgramTextString(u"DO Calibration - Select Method"), 573,
                                 RestoreOf(engine), ProgramTextString(u"the Olvar sensor")),
      m_engine(engine)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewCalLabel(this, kHintLabel, QString()));
    AddRestoreBox(layout);
    auto* grid = new QGridLayout;
    grid->addWidget(NewCalLabel(this, 2145 + 20, ProgramTextString(u"DO value for calibration point 1:")), 0,
                    0);
    m_point1 = NewCalList(this, kPoint1List);
    grid->addWidget(m_point1, 0, 1);
    grid->addWidget(NewCalLabel(this, 2145 + 21, ProgramTextString(u"DO value for calibration point 2:")), 1,
                    0);
    m_point2 = NewCalList(this, kPoint2List);
    grid->addWidget(m_point2, 1, 1);
    grid->addWidget(NewCalLabel(this, 2148, ProgramTextString(u"Current Readings")), 2, 0, 1, 2);
    m_temperature =
        AddCalFieldRow(this, grid, 2147, ProgramTextString(u"Temperature (C):"), kTemperatureField);
    m_do = AddCalFieldRow(this, grid, 2155, ProgramTextString(u"DO (mgL):"), kDOField);
    m_saturation =
        AddCalFieldRow(this, grid, 2156, ProgramTextString(u"DO (% saturation):"), kSaturationField);
    m_baro = AddCalFieldRow(this, grid, 2150, ProgramTextString(u"Current Barometric Setting (mbar):"),
                            kBaroField);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    // The activated signal comes only from a user's choice, not from a selection made in code, so
    // OnInitDialog has to call UpdateNext itself.
    connect(m_point1, &QComboBox::activated, this, &CDlgWizPage_CalOlvarStep1_Setup::OnPointChanged);
    connect(m_point2, &QComboBox::activated, this, &CDlgWizPage_CalOlvarStep1_Setup::OnPointChanged);
}

bool CDlgWizPage_CalOlvarStep1_Setup::OnInitDialog()
{
    CDlgWizPage_CalBase::OnInitDialog();
    AddCalStandards(m_point1, {kCalStandardSaturation100});
    AddCalStandards(m_point2, {kCalStandardSaturation0, kCalStandardNone});
    // The entries must be in the lists before one can be selected. With nothing stored the page
    // starts as a one-point calibration: 100 % and none.
    SelectCalStandard(m_point1, Profile().GetInt(QStringLiteral("LastSolution1"), kCalStandardSaturation100));
    SelectCalStandard(m_point2, Profile().GetInt(QStringLiteral("LastSolution2"), kCalStandardNone));
    UpdateNext();
    return true;
}

bool CDlgWizPage_CalOlvarStep1_Setup::OnSetActive(int /*direction*/)
{
    ShowSetupPageButtons();
    // Emptied so that numbers from an earlier visit do not pass for live ones; OnNewReading fills
    // them again.
    for (QLineEdit* field : {m_temperature, m_do, m_saturation, m_baro}) {
        field->clear();
    }
    ShowRestoreChoice();
    return true;
}

// A negative code means that a list has no usable choice. A ticked restore also keeps Next off,
// since that path ends with Finish.
bool CDlgWizPage_CalOlvarStep1_Setup::CanGoNext() const
{
    const int32_t first = SelectedCalStandard(m_point1);
    const int32_t second = SelectedCalStandard(m_point2);
    if (first < 0 || second < 0 || IsRestoreTicked() || !IsSaturation(first)) {
        return false;
    }
    // 100 % with none passes by the first test, 100 % with 0 % by the second, as the texts differ;
    // the same saturation twice is refused.
    return !IsSaturation(second) || m_point1->currentText() != m_point2->currentText();
}

void CDlgWizPage_CalOlvarStep1_Setup::OnNewReading()
{
    if (!IsActivePage()) {
        return;
    }
    UpdateNext();
    CalReading reading;
    // The engine's readings go by index: 2 is the barometric pressure, 1 the saturation, 0 the DO
    // together with its temperature. An index without a reading leaves its fields as they are.
    if (LastCalReading(m_engine, 2, reading)) {
        m_baro->setText(FormatSignificantDigits(reading.value, 6));
    }
    if (LastCalReading(m_engine, 1, reading)) {
        m_saturation->setText(FormatSignificantDigits(reading.value, 6));
    }
    if (LastCalReading(m_engine, 0, reading)) {
        m_do->setText(FormatSignificantDigits(reading.value, 6));
        m_temperature->setText(FormatSignificantDigits(reading.temperature, 6));
    }
}

bool CDlgWizPage_CalOlvarStep1_Setup::OnWizardNext()
{
    const int32_t first = SelectedCalStandard(m_point1);
    const int32_t second = SelectedCalStandard(m_point2);
    if (first < 0 || second < 0) {
        return false;
    }
    // Each comparison adds 0 or 1: 100 % and 0 % give 2 points, 100 % and none give 1.
    m_engine.SetPointCount(static_cast<uint16_t>((first != kCalStandardNone) + (second != kCalStandardNone)));
    // Both targets are set even for one point; the count says how many are meant.
    m_engine.SetPointTargets(100.0f, 0.0f);
    Profile().WriteInt(QStringLiteral("LastSolution1"), first);
    Profile().WriteInt(QStringLiteral("LastSolution2"), second);
    return true;
}
