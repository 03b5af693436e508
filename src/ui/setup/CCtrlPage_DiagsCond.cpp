/*
 * Shows the diagnostics of a conductivity sensor: the constructor lays out the labelled fields,
 * and LoadValues reads the sensor and fills them. Both address a field by its control id, so the
 * ids used in the two places must agree.
 */
#include "ui/setup/CCtrlPage_DiagsCond.h"

#include "controls/LongWait.h"
#include "controls/WidgetTexts.h"
#include "families/ISensor_Interface.h"
#include "foundation/CDynArray.h"
#include "ui/setup/DiagnosticsFields.h"

CCtrlPage_DiagsCond::CCtrlPage_DiagsCond(QWidget* parent) : CDiagnosticsPage(parent)
{
    AddValueRow(0, 0, kCellOffsetEdit, ProgramTextString(u"Cell Offset:"));
    AddValueRow(1, 0, kCellConstantEdit, ProgramTextString(u"Cell Constant:"));
    AddValueRow(2, 0, kTdsFactorEdit, ProgramTextString(u"TDS Conversion (ppm):"));
    AddValueRow(3, 0, kReferenceTemperatureEdit, ProgramTextString(u"Reference Temperature (C):"));
    AddValueRow(4, 0, kAlphaEdit, ProgramTextString(u"Alpha Coefficient a:"));
    // The beta fields take consecutive ids from kFirstBetaEdit, which LoadValues relies on when it
    // fills them by index. They start at column 2, beside the other values.
    for (int i = 0; i < kBetaCount; ++i) {
        AddValueRow(i, 2, kFirstBetaEdit + i, ProgramTextString(u"Beta Coefficient ß%1:").arg(i));
    }
}

void CCtrlPage_DiagsCond::LoadValues(TWSystem::ISensor_ConductivityPTL* sensor)
{
    // Without a sensor the method returns before FinishLoading, so a later call with one can still
    // fill the page.
    if (!sensor || IsLoaded()) {
        return;
    }
    // The wait object lives until the method returns and so spans all the sensor reads below.
    const LongWait wait(this, ProgramTextString(u"Reading the diagnostics..."));
    float value = 0.0f;
    SetValueText(kCellOffsetEdit, FixedNumberText(ReadValue(sensor->GetCellOffset(value), value)));
    SetValueText(kCellConstantEdit, FixedNumberText(ReadValue(sensor->GetCellConstant(value), value)));
    SetValueText(kTdsFactorEdit, FixedNumberText(ReadValue(sensor->GetTDSFactor(value), value)));
    float referenceTemperature = 0.0f;
    float alpha = 0.0f;
    CDynArray<float> beta;
    // One call delivers the reference temperature, alpha and the betas, so its single result
    // decides for all of them: any code other than 0 leaves every beta field empty.
    const uint32_t result = sensor->GetSpecCondCoefficients(referenceTemperature, alpha, beta);
    SetValueText(kReferenceTemperatureEdit, FixedNumberText(ReadValue(result, referenceTemperature)));
    SetValueText(kAlphaEdit, FixedNumberText(ReadValue(result, alpha)));
    // More than eight curve coefficients are not shown; missing ones stay empty.
    for (int i = 0; i < kBetaCount; ++i) {
        // The count is tested before beta is indexed. With three coefficients the first three
        // fields are filled and the others get an empty text.
        const bool has = result == 0 && i < static_cast<int>(beta.GetCount());
        SetValueText(kFirstBetaEdit + i, has ? FixedNumberText(beta[static_cast<uint32_t>(i)]) : QString());
    }
    FinishLoading();
}
