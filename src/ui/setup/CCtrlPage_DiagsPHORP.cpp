/*
 * Presents the pH and ORP calibration of one sensor in two group boxes. The constructor creates
 * rows for the largest case, three pH points and two segments, and LoadValues reads just as many
 * as the sensor's point count calls for, leaving the other edits empty. The ORP values do not
 * depend on that count. Texts are collected in the base class's map and reach the edits together
 * in FinishLoading.
 */
#include "ui/setup/CCtrlPage_DiagsPHORP.h"

#include "controls/ControlIds.h"
#include "controls/LiteralTexts.h"
#include "controls/LongWait.h"
#include "controls/WidgetTexts.h"
#include "families/ISensor_Interface.h"
#include "ui/setup/DiagnosticsFields.h"

#include <QGridLayout>
#include <QGroupBox>

#include <algorithm>

CCtrlPage_DiagsPHORP::CCtrlPage_DiagsPHORP(QWidget* parent) : CDiagnosticsPage(parent)
{
    auto* ph = new QGroupBox(LiteralText(QStringLiteral("pH")), this);
    auto* phGrid = new QGridLayout(ph);
    auto* orp = new QGroupBox(LiteralText(QStringLiteral("ORP")), this);
    auto* orpGrid = new QGridLayout(orp);
    Grid()->addWidget(ph, 0, 0);
    Grid()->addWidget(orp, 1, 0);
    // Both helpers register the edit with the page while placing it in a group's own grid, so
    // loading finds it by id like a row placed directly on the page.
    const auto phRow = [&](int row, int column, int editId, const QString& label) {
        AddValueRowIn(ph, phGrid, row, column, editId, label);
    };
    const auto orpRow = [&](int row, int column, int editId, const QString& label) {
        AddValueRowIn(orp, orpGrid, row, column, editId, label);
    };
    // The count takes row 0, the points rows 1 to 3 and the segments rows 4 and 5. Each caption
    // and edit pair uses two columns, hence the columns 0, 2 and 4.
    int row = 0;
    phRow(row++, 0, kPointCountEdit, ProgramTextString(u"Number of calibration points:"));
    for (int p = 0; p < 3; ++p) {
        phRow(row, 0, kPointEdits[p][0], ProgramTextString(u"pH value of solution %1:").arg(p + 1));
        phRow(row, 2, kPointEdits[p][1], ProgramTextString(u"mV response of solution %1:").arg(p + 1));
        phRow(row, 4, kPointEdits[p][2], ProgramTextString(u"Temperature of solution %1:").arg(p + 1));
        ++row;
    }
    for (int s = 0; s < 2; ++s) {
        phRow(row, 0, kSegmentEdits[s][0], ProgramTextString(u"Slope, m%1 (pH/mV):").arg(s + 1));
        phRow(row, 2, kSegmentEdits[s][1], ProgramTextString(u"Offset, b%1 (pH):").arg(s + 1));
        ++row;
    }
    // The ORP box has a grid of its own, so its rows count from 0 again.
    row = 0;
    orpRow(row++, 0, kOrpSolutionEdit, ProgramTextString(u"ORP solution:"));
    orpRow(row, 0, kOrpPointEdits[0], ProgramTextString(u"mV value of solution:"));
    orpRow(row, 2, kOrpPointEdits[1], ProgramTextString(u"mV response of solution:"));
    orpRow(row, 4, kOrpPointEdits[2], ProgramTextString(u"Temperature of solution (C):"));
    ++row;
    orpRow(row, 0, kOrpSlopeEdit, ProgramTextString(u"Slope (mV/mV):"));
    orpRow(row, 2, kOrpOffsetEdit, ProgramTextString(u"Offset (mV):"));
}

// Keeps the count within the three rows of kPointEdits, whatever the sensor reports: 5 gives 3 and
// -1 gives 0. LoadValues relies on this for its array index.
int CCtrlPage_DiagsPHORP::ShownPoints(int pointCount)
{
    return std::clamp(pointCount, 0, 3);
}

// Two neighbouring points share a segment, so n points give n - 1, but a single point still has
// one: 1 gives 1, 2 gives 1, 3 gives 2 and 5 gives 2. No points give none.
int CCtrlPage_DiagsPHORP::ShownSegments(int pointCount)
{
    return pointCount <= 0 ? 0 : std::clamp(pointCount - 1, 1, 2);
}

void CCtrlPage_DiagsPHORP::LoadValues(TWSystem::ISensor_pHORP* sensor)
{
    if (!sensor || IsLoaded()) {
        return;
    }
    const LongWait wait(this, ProgramTextString(u"Reading the diagnostics..."));
    uint16_t count = 0;
    const uint32_t countResult = sensor->GetPHCalPointCount(count);
    SetValueText(kPointCountEdit, WholeNumberText(ReadValue<uint32_t>(countResult, count)));
    // A count that could not be read is taken as 0, so no pH point or segment is asked for and
    // their edits stay empty.
    const int pointCount = countResult == 0 ? count : 0;
    for (int p = 0; p < ShownPoints(pointCount); ++p) {
        TWSystem::ISensor_pHORP::CalPoint_s point;
        // The sensor numbers points from 1 while the edit table starts at 0. One result covers the
        // whole point, so it is passed along with all three of its fields.
        const uint32_t result = sensor->GetPHCalPoint(static_cast<uint16_t>(p + 1), point);
        SetValueText(kPointEdits[p][0], FixedNumberText(ReadValue(result, point.value)));
        SetValueText(kPointEdits[p][1], FixedNumberText(ReadValue(result, point.millivolts)));
        SetValueText(kPointEdits[p][2], FixedNumberText(ReadValue(result, point.temperature)));
    }
    for (int s = 0; s < ShownSegments(pointCount); ++s) {
        // Segments are numbered from 1 as well.
        const auto segment = static_cast<uint16_t>(s + 1);
        float value = 0.0f;
        SetValueText(kSegmentEdits[s][0],
                     FixedNumberText(ReadValue(sensor->GetPHCalSlope(segment, value), value)));
        SetValueText(kSegmentEdits[s][1],
                     FixedNumberText(ReadValue(sensor->GetPHCalOffset(segment, value), value)));
    }
    uint16_t solution = 0;
    const uint32_t solutionResult = sensor->GetORPCalWord(solution);
    SetValueText(kOrpSolutionEdit, WholeNumberText(ReadValue<uint32_t>(solutionResult, solution)));
    TWSystem::ISensor_pHORP::CalPoint_s orp;
    const uint32_t orpResult = sensor->GetORPCalPoint(orp);
    SetValueText(kOrpPointEdits[0], FixedNumberText(ReadValue(orpResult, orp.value)));
    SetValueText(kOrpPointEdits[1], FixedNumberText(ReadValue(orpResult, orp.millivolts)));
    SetValueText(kOrpPointEdits[2], FixedNumberText(ReadValue(orpResult, orp.temperature)));
    float value = 0.0f;
    SetValueText(kOrpSlopeEdit, FixedNumberText(ReadValue(sensor->GetORPCalSlope(value), value)));
    SetValueText(kOrpOffsetEdit, FixedNumberText(ReadValue(sensor->GetORPCalOffset(value), value)));
    FinishLoading();
}
