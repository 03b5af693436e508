/*
 * Shows twelve numeric values and a cap status text of one sensor. One table ties each value's
 * edit id, caption and sensor selector together; the constructor walks it to build the rows and
 * LoadValues walks it again to read them, so a new entry is picked up by both. The cap status is
 * built and read apart from the table, as it is a multi-line text.
 */
#include "ui/setup/CCtrlPage_DiagsOlvar.h"

#include "controls/ControlIds.h"
#include "controls/LongWait.h"
#include "controls/WidgetTexts.h"
#include "families/ISensor_Interface.h"
#include "ui/setup/DiagnosticsFields.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

using Value = TWSystem::ISensor_Zephal::Value;

struct Row
{
    int editId;
    const char* label;
    Value value;
};
const Row kRows[] = {
    {2182, "Default Barometric Pressure (mBar):", Value::DefaultBarometricPressure},
    {2151, "Live Barometric Pressure (mBar):", Value::LiveBarometricPressure},
    {2183, "Default Salinity Value (PSU):", Value::DefaultSalinity},
    {2184, "Live Salinity Value (PSU):", Value::LiveSalinity},
    {2185, "Calibration Slope:", Value::CalSlope},
    {2186, "Calibration Offset:", Value::CalOffset},
    {2187, "Cal 100% DO (mg/l):", Value::CalReadingDO100},
    {2188, "Cal 100% Temp (C):", Value::CalReadingTemperature100},
    {2189, "Cal 100% Salinity (PSU):", Value::CalReadingSalinity100},
    {2190, "Cal 100% Baro (mBar):", Value::CalReadingBarometricPressure100},
    {2191, "Cal 0% DO (mg/l):", Value::CalReadingDO0},
    {2192, "Cal 0% Temp (C):", Value::CalReadingTemperature0},
};

} // namespace

CCtrlPage_DiagsOlvar::CCtrlPage_DiagsOlvar(QWidget* parent) : CDiagnosticsPage(parent)
{
    int row = 0;
    for (const Row& r : kRows) {
        // Seven rows fill the left column pair and the rest the right one: entry 8 goes to row 8 %
        // 7 = 1, with its caption in column 2 and its edit in column 3. The twelve entries end at
        // row 4 on the right; a thirteenth would land on the cap status at row 5.
        AddValueRow(row % 7, row < 7 ? 0 : 2, r.editId, QString::fromUtf8(r.label));
        ++row;
    }
    auto* label = new QLabel(ProgramTextString(u"Olvar Sensor Cap status:"), this);
    auto* cap = new QPlainTextEdit(this);
    SetControlId(cap, kCapStatusEdit);
    cap->setReadOnly(true);
    cap->setFixedHeight(cap->fontMetrics().lineSpacing() * 3);
    Grid()->addWidget(label, 5, 2);
    Grid()->addWidget(cap, 5, 3, 2, 1);
    // This edit does not come from AddValueRow, so its entry in the text map is made here.
    SetValueText(kCapStatusEdit, QString());
}

void CCtrlPage_DiagsOlvar::LoadValues(TWSystem::ISensor_Zephal* sensor)
{
    if (!sensor || IsLoaded()) {
        return;
    }
    const LongWait wait(this, ProgramTextString(u"Reading the diagnostics..."));
    for (const Row& r : kRows) {
        float value = 0.0f;
        SetValueText(r.editId, FixedNumberText(ReadValue(sensor->GetValue(r.value, value), value)));
    }
    uint32_t state = 0;
    // Without a state the empty text set by the constructor stays.
    if (ReadValue(sensor->GetSensorState(state), state)) {
        // The edit breaks lines at "\n" alone.
        SetValueText(kCapStatusEdit,
                     CapStatusText(state).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    FinishLoading();
}
