/*
 * Builds a page of four read-only value rows and fills it from a pressure, temperature and level
 * sensor. The constructor lays out the rows; LoadValues reads the units and values, keeps each as
 * text in the base class, and FinishLoading then puts the texts into the controls. Three captions
 * carry ids because their unit is known only after the sensor has been asked.
 */
#include "ui/setup/CCtrlPage_DiagsLevel.h"

#include "controls/LongWait.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "families/ISensor_Interface.h"
#include "foundation/TextFormat.h"
#include "ui/setup/DiagnosticsFields.h"

#include <QGridLayout>

namespace {

constexpr int kSpecificGravityLabel = 2218;

QString WithUnit(const char16_t* format, uint16_t unitId)
{
    return QString::fromStdU16String(FormatTextOf(format, GetUnitAbbreviation(unitId)));
}

} // namespace

CCtrlPage_DiagsLevel::CCtrlPage_DiagsLevel(QWidget* parent) : CDiagnosticsPage(parent)
{
    // Stands in the three captions until LoadValues replaces it; the specific gravity caption has
    // its final text from the start.
    const QString units = QStringLiteral("(Units here)");
    AddValueRow(0, 0, kSpecificGravityEdit, MessageTextWithSuffix(1127, 1), kSpecificGravityLabel);
    AddValueRow(1, 0, kPressureOffsetEdit, units, kPressureOffsetLabel);
    AddValueRow(2, 0, kLevelReferenceEdit, units, kLevelReferenceLabel);
    AddValueRow(3, 0, kPressureReferenceEdit, units, kPressureReferenceLabel);
    // Row 4 and column 2 lie past the last used cells and take the spare space, which keeps the
    // rows together at the top left.
    Grid()->setRowStretch(4, 1);
    Grid()->setColumnStretch(2, 1);
}

void CCtrlPage_DiagsLevel::LoadValues(TWSystem::ISensor_PressureTempLevel* sensor)
{
    if (!sensor || IsLoaded()) {
        return;
    }
    const LongWait wait(this, ProgramTextString(u"Reading the diagnostics..."));
    uint16_t pressureUnit = 0;
    uint16_t levelUnit = 0;
    // A unit that could not be read shows as unknown in its labels; the dialog's box tells.
    DiagnosticsReadFailures::Note(sensor->GetPressureUnits(pressureUnit));
    DiagnosticsReadFailures::Note(sensor->GetLevelUnits(levelUnit));
    float value = 0.0f;
    SetValueText(kSpecificGravityEdit, FixedNumberText(ReadValue(sensor->GetSpecificGravity(value), value)));
    SetValueText(kPressureOffsetEdit, FixedNumberText(ReadValue(sensor->GetPressureOffset(value), value)));
    SetValueText(kLevelReferenceEdit, FixedNumberText(ReadValue(sensor->GetLevelReference(value), value)));
    SetValueText(kPressureReferenceEdit,
                 FixedNumberText(ReadValue(sensor->GetPressureReference(value), value)));
    // Captions go through the same id-to-text map as the values, so they must be set before
    // FinishLoading, which copies the map into the controls.
    SetValueText(kPressureOffsetLabel, WithUnit(u"Pressure Offset (%s):", pressureUnit));
    SetValueText(kLevelReferenceLabel, WithUnit(u"Level Reference (%s):", levelUnit));
    SetValueText(kPressureReferenceLabel, WithUnit(u"Pressure Reference (%s):", pressureUnit));
    FinishLoading();
}
