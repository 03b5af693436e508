/*
 * Lets the user choose up to three pH solutions and passes them to the engine when Next is
 * pressed. Each row pairs a list with a value field that is enabled only for a user-defined
 * solution, and every change of a list or a typed value runs the checks that decide Next and the
 * hint again. The last choices are loaded from the profile when the page is set up and stored
 * again once Next succeeds. Meanwhile new readings fill the fields at the bottom.
 */
#include "ui/calibration/CDlgWizPage_CalPHStep1.h"

#include "controls/AppProfileSection.h"
#include "controls/DialogUtilities.h"
#include "controls/WidgetTexts.h"
#include "services/CCalDataPHORP.h"
#include "services/CalStandardNameTable.h"
#include "ui/calibration/CalPageControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// One section object, built on the first call, serves both the loading in OnInitDialog and the
// storing in OnWizardNext.
const AppProfileSection& Profile()
{
    static const AppProfileSection profile(QStringLiteral("Sensors\\Calibration\\pH"));
    return profile;
}

// A range test, so it relies on the codes of the standard buffers being consecutive, with the
// codes for none and user-defined outside them.
bool IsStandardBuffer(int32_t code)
{
    return code >= kCalStandardPH4 && code <= kCalStandardBrisolvePH;
}

// Profile names count from 1 while the lists count from 0: "LastValue" with list 0 gives
// "LastValue1".
QString Numbered(const char* name, int list)
{
    return QString::fromUtf8(name) + QString::number(list + 1);
}

} // namespace

CDlgWizPage_CalPHStep1::CDlgWizPage_CalPHStep1(CDlgWizFrame_Cal& frame, CCalDataPHORP& engine)
    : CDlgWizPage_CalBase(frame, ProgramTextString(u"pH Calibration - Select Method"), 574), m_engine(engine)
{
    auto* layout = new QVBoxLayout(this);
    m_hint = NewCalLabel(this, kHintLabel, QString());
    layout->addWidget(m_hint);
    auto* grid = new QGridLayout;
    for (int list = 0; list < 3; ++list) {
        grid->addWidget(
            NewCalLabel(this, 2145 + 10 + list, ProgramTextString(u"pH value of solution %1:").arg(list + 1)),
            list, 0);
        m_lists[list] = NewCalList(this, kBufferLists[list]);
        grid->addWidget(m_lists[list], list, 1);
        m_values[list] = NewCalField(this, kValueEdits[list], false);
        grid->addWidget(m_values[list], list, 2);
        FilterNumberField(m_values[list], {false, true, 10});
        // QComboBox emits activated only for a choice by the user, not for one set by code.
        // OnInitDialog therefore calls OnBufferChanged itself, and selecting an entry inside
        // OnBufferChanged does not call it again.
        connect(m_lists[list], &QComboBox::activated, this, [this, list] { OnBufferChanged(list); });
    }
    grid->addWidget(NewCalLabel(this, 2148, ProgramTextString(u"Current Readings")), 3, 0, 1, 3);
    m_temperature =
        AddCalFieldRow(this, grid, 2165, ProgramTextString(u"Temperature (C):"), kTemperatureField);
    m_ph = AddCalFieldRow(this, grid, 2166, QStringLiteral("pH:"), kPHField);
    m_millivolts = AddCalFieldRow(this, grid, 2167, QStringLiteral("pH (mV):"), kMillivoltField);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    m_lists[2]->setEnabled(false);
    m_values[1]->setEnabled(false);
    m_values[2]->setEnabled(false);
}

bool CDlgWizPage_CalPHStep1::OnInitDialog()
{
    CDlgWizPage_CalBase::OnInitDialog();
    // With no stored choice the page starts as a one-point calibration at pH 7.
    const int32_t defaults[] = {kCalStandardPH7, kCalStandardNone, kCalStandardNone};
    for (int list = 0; list < 3; ++list) {
        AddCalStandards(m_lists[list], {kCalStandardPH4, kCalStandardPH7, kCalStandardPH10,
                                        kCalStandardBrisolvePH, kCalStandardUserDefined});
        // The first list gets no empty choice, as a calibration needs at least one solution.
        if (list > 0) {
            AddCalStandards(m_lists[list], {kCalStandardNone});
        }
        m_values[list]->setText(Profile().GetString(Numbered("LastValue", list), QString()));
        SelectCalStandard(m_lists[list], Profile().GetInt(Numbered("LastSolution", list), defaults[list]));
    }
    // This needs its own loop: each call reads all three lists for Next and the hint, and the call
    // for the second list can reset the third, so they must all be filled first. It also clears a
    // stored value whose list is not on user-defined.
    for (int list = 0; list < 3; ++list) {
        OnBufferChanged(list);
    }
    return true;
}

bool CDlgWizPage_CalPHStep1::OnSetActive(int /*direction*/)
{
    ShowSetupPageButtons();
    m_ph->clear();
    m_temperature->clear();
    // Queued, so it runs from the event loop after this activation has returned. If the first
    // solution is user-defined, it puts the focus into its value field.
    QMetaObject::invokeMethod(
        this, [this] { OnBufferChanged(0); }, Qt::QueuedConnection);
    return true;
}

void CDlgWizPage_CalPHStep1::OnBufferChanged(int list)
{
    const int32_t code = SelectedCalStandard(m_lists[list]);
    // There is no third solution without a second: pH 7, none, pH 10 becomes pH 7, none, none. The
    // third value field is cleared here too, because the selection made by code does not trigger
    // its own handler.
    if (list == 1 && code == kCalStandardNone) {
        SelectCalStandard(m_lists[2], kCalStandardNone);
        m_lists[2]->setEnabled(false);
        for (int k : {1, 2}) {
            m_values[k]->clear();
            m_values[k]->setEnabled(false);
        }
    } else if (IsStandardBuffer(code) || code == kCalStandardNone) {
        if (list == 1) {
            m_lists[2]->setEnabled(true);
        }
        m_values[list]->clear();
        m_values[list]->setEnabled(false);
    } else if (code == kCalStandardUserDefined) {
        if (list == 1) {
            m_lists[2]->setEnabled(true);
        }
        m_values[list]->setEnabled(true);
        m_values[list]->setFocus();
    }
    UpdateNextAndHint();
}

bool CDlgWizPage_CalPHStep1::CanGoNext() const
{
    std::array<int32_t, 3> codes{};
    for (int list = 0; list < 3; ++list) {
        codes[list] = SelectedCalStandard(m_lists[list]);
        if (codes[list] < 0) {
            return false;
        }
    }
    if (HasRepeatedSolution(codes)) {
        return false;
    }
    // A typed pH must be above 0 and at most 14, so 0 is refused and 14 accepted. Writing the
    // lower limit as !(typed > 0) also refuses NaN, which typed <= 0 would let through.
    for (int list = 0; list < 3; ++list) {
        float typed = 0.0f;
        if (codes[list] == kCalStandardUserDefined &&
            (!ReadCalNumber(m_values[list], typed) || !(typed > 0.0f) || typed > 14.0f)) {
            return false;
        }
    }
    return true;
}

// Compares the pairs 0-1, 0-2 and 1-2. Two lists on none do not count as a repeat. Typed values
// are compared as numbers, not as text, and a field that cannot be read is no repeat; CanGoNext
// refuses it separately.
bool CDlgWizPage_CalPHStep1::HasRepeatedSolution(const std::array<int32_t, 3>& codes) const
{
    for (int a = 0; a < 3; ++a) {
        for (int b = a + 1; b < 3; ++b) {
            if (IsStandardBuffer(codes[a]) && codes[a] == codes[b]) {
                return true;
            }
            float first = 0.0f;
            float second = 0.0f;
            if (codes[a] == kCalStandardUserDefined && codes[b] == kCalStandardUserDefined &&
                ReadCalNumber(m_values[a], first) && ReadCalNumber(m_values[b], second) && first == second) {
                return true;
            }
        }
    }
    return false;
}

void CDlgWizPage_CalPHStep1::UpdateNextAndHint()
{
    UpdateNext();
    std::array<int32_t, 3> codes{};
    for (int list = 0; list < 3; ++list) {
        codes[list] = SelectedCalStandard(m_lists[list]);
    }
    // Next stays off for two solutions of one pH: the page says why.
    m_hint->setText(HasRepeatedSolution(codes)
                        ? ProgramTextString(u"Each solution must have a different pH value.")
                        : QString());
}

void CDlgWizPage_CalPHStep1::OnNewReading()
{
    CalReading reading;
    // When there is no reading to show, the field keeps its text. The temperature is taken from
    // the same reading as the millivolts.
    if (LastCalReading(m_engine, 2, reading)) {
        m_ph->setText(FormatSignificantDigits(reading.value, 6));
    }
    if (LastCalReading(m_engine, 3, reading)) {
        m_millivolts->setText(FormatSignificantDigits(reading.value, 6));
        m_temperature->setText(FormatSignificantDigits(reading.temperature, 6));
    }
}

// Gathers all three rows before it hands anything over, so a return of false leaves both the
// engine and the profile unchanged.
bool CDlgWizPage_CalPHStep1::OnWizardNext()
{
    std::array<int32_t, 3> codes{};
    std::array<CWideString, 3> texts;
    uint16_t count = 0;
    for (int list = 0; list < 3; ++list) {
        codes[list] = SelectedCalStandard(m_lists[list]);
        if (codes[list] < 0) {
            return false;
        }
        if (IsStandardBuffer(codes[list])) {
            texts[list] = ToWideString(m_lists[list]->currentText());
        } else if (codes[list] == kCalStandardUserDefined || codes[list] == kCalStandardNone) {
            texts[list] =
                ToWideString(codes[list] == kCalStandardNone ? QString() : m_values[list]->text().trimmed());
        } else {
            return false;
        }
        // Counts the solutions in use: pH 4, pH 7 and none give 2.
        if (codes[list] != kCalStandardNone) {
            ++count;
        }
    }
    m_engine.SetBufferCount(count);
    m_engine.SetBufferTexts(texts[0], texts[1], texts[2]);
    m_engine.SetBufferCodes(codes[0], codes[1], codes[2]);
    // The values are stored as typed, untrimmed, while the engine got the trimmed text.
    for (int list = 0; list < 3; ++list) {
        Profile().WriteInt(Numbered("LastSolution", list), codes[list]);
        Profile().WriteString(Numbered("LastValue", list), m_values[list]->text());
    }
    return true;
}
