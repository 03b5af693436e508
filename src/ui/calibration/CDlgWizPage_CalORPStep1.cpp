/*
 * Lets the user choose the solution of a one-point ORP calibration, a built-in one or a typed
 * value in mV. The list drives the page: OnStandardChanged opens or clears the value field, then
 * Next and the hint are set together. Nothing goes to the engine until OnWizardNext, which also
 * stores the choice in the profile for the next time.
 */
#include "ui/calibration/CDlgWizPage_CalORPStep1.h"

#include "controls/AppProfileSection.h"
#include "controls/DialogUtilities.h"
#include "controls/WidgetTexts.h"
#include "services/CCalDataPHORP.h"
#include "services/CalStandardNameTable.h"
#include "texts/ProgramTexts.h"
#include "ui/calibration/CalPageControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A section of its own, so that LastValue and LastSolution do not mix with the same keys of the
// conductivity page.
const AppProfileSection& Profile()
{
    static const AppProfileSection profile(QStringLiteral("Sensors\\Calibration\\ORP"));
    return profile;
}

// Beside the value a user-defined solution needs.
constexpr const char16_t* kEnterNumberText = u"Please enter a number.";

} // namespace

CDlgWizPage_CalORPStep1::CDlgWizPage_CalORPStep1(CDlgWizFrame_Cal& frame, CCalDataPHORP& engine)
    : CDlgWizPage_CalBase(frame, ProgramTextString(u"ORP Calibration - Select Method"), 574), m_engine(engine)
{
    auto* layout = new QVBoxLayout(this);
    m_hint = NewCalLabel(this, kHintLabel, QString());
    layout->addWidget(m_hint);
    auto* grid = new QGridLayout;
    grid->addWidget(NewCalLabel(this, 2149, ProgramTextString(u"Calibration Solution:")), 0, 0);
    m_standards = NewCalList(this, kStandardList);
    grid->addWidget(m_standards, 0, 1);
    grid->addWidget(NewCalLabel(this, 2150, ProgramTextString(u"Enter Value (mV):")), 1, 0);
    m_value = NewCalField(this, kValueEdit, false);
    grid->addWidget(m_value, 1, 1);
    grid->addWidget(NewCalLabel(this, 2148, ProgramTextString(u"Current Readings")), 2, 0, 1, 2);
    m_temperature =
        AddCalFieldRow(this, grid, 2155, ProgramTextString(u"Temperature (C):"), kTemperatureField);
    m_orp = AddCalFieldRow(this, grid, 2157, ProgramTextString(u"ORP (mV):"), kORPField);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    // Unlike a conductivity, an ORP value may be negative, so a leading minus is let through.
    FilterNumberField(m_value, {true, true, 10});
    connect(m_standards, &QComboBox::activated, this, &CDlgWizPage_CalORPStep1::OnStandardChanged);
}

bool CDlgWizPage_CalORPStep1::OnInitDialog()
{
    CDlgWizPage_CalBase::OnInitDialog();
    AddCalStandards(m_standards, {kCalStandardZoBell, kCalStandardBrisolveORP, kCalStandardUserDefined});
    // Must precede OnStandardChanged, which keeps this text for a user-defined solution and clears
    // it for a built-in one.
    m_value->setText(Profile().GetString(QStringLiteral("LastValue"), QString()));
    SelectCalStandard(m_standards, Profile().GetInt(QStringLiteral("LastSolution"), kCalStandardZoBell));
    OnStandardChanged();
    return true;
}

bool CDlgWizPage_CalORPStep1::OnSetActive(int /*direction*/)
{
    ShowSetupPageButtons();
    m_temperature->clear();
    m_orp->clear();
    // Queued so that the focus and the state of Next are set after the activation has finished.
    QMetaObject::invokeMethod(this, &CDlgWizPage_CalORPStep1::OnStandardChanged, Qt::QueuedConnection);
    return true;
}

// Without a selection the value field is left as it is, but Next and the hint are still brought up
// to date.
void CDlgWizPage_CalORPStep1::OnStandardChanged()
{
    const int32_t code = SelectedCalStandard(m_standards);
    if (code == kCalStandardUserDefined) {
        m_value->setEnabled(true);
        m_value->setFocus();
    } else if (code >= 0) {
        m_value->clear();
        m_value->setEnabled(false);
    }
    UpdateNextAndHint();
}

// The hint shows only for a user-defined solution whose text cannot be read as a number; in every
// other case it is emptied.
void CDlgWizPage_CalORPStep1::UpdateNextAndHint()
{
    UpdateNext();
    float typed = 0.0f;
    const bool unread =
        SelectedCalStandard(m_standards) == kCalStandardUserDefined && !ReadCalNumber(m_value, typed);
    m_hint->setText(unread ? ToQString(ProgramText(kEnterNumberText)) : QString());
}

// A typed value needs only to be readable: 0 and -50 pass here, whereas the conductivity page asks
// for a value above zero.
bool CDlgWizPage_CalORPStep1::CanGoNext() const
{
    const int32_t code = SelectedCalStandard(m_standards);
    if (code < 0) {
        return false;
    }
    if (code != kCalStandardUserDefined) {
        return true;
    }
    // The value the engine reads: the same reader, so what passes here is never taken as 0 there.
    float typed = 0.0f;
    return ReadCalNumber(m_value, typed);
}

void CDlgWizPage_CalORPStep1::OnNewReading()
{
    CalReading reading;
    // No reading yet leaves both fields as they are.
    if (LastCalReading(m_engine, 0, reading)) {
        m_temperature->setText(FormatSignificantDigits(reading.temperature, 6));
        m_orp->setText(FormatSignificantDigits(reading.value, 6));
    }
}

// Checks the choice before the texts and codes are handed over; a refused Next leaves those and
// the profile untouched.
bool CDlgWizPage_CalORPStep1::OnWizardNext()
{
    const int32_t code = SelectedCalStandard(m_standards);
    if (code < 0) {
        return false;
    }
    // One solution is one point, so the second and third buffers below get empty texts and
    // kCalStandardNone.
    m_engine.SetBufferCount(1);
    QString solution;
    QString unit;
    if (code == kCalStandardZoBell || code == kCalStandardBrisolveORP) {
        solution = m_standards->currentText();
    } else if (code == kCalStandardUserDefined) {
        float typed = 0.0f;
        // Read once more, because the text is passed on as typed: if it is no number, the hint
        // says so and the page stays.
        if (!ReadCalNumber(m_value, typed)) {
            UpdateNextAndHint();
            return false;
        }
        solution = m_value->text().trimmed();
        unit = QStringLiteral("mV");
    } else {
        return false;
    }
    m_engine.SetStandardUnitText(ToWideString(unit));
    m_engine.SetBufferTexts(ToWideString(solution), CWideString(u""), CWideString(u""));
    m_engine.SetBufferCodes(code, kCalStandardNone, kCalStandardNone);
    // For a built-in solution the value field was cleared, so an empty LastValue is stored with
    // its code.
    Profile().WriteInt(QStringLiteral("LastSolution"), code);
    Profile().WriteString(QStringLiteral("LastValue"), m_value->text());
    return true;
}
