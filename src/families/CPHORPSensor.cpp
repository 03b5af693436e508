/*
 * Serves pH, pH millivolts and ORP as parameters of the sensor's own port, and the calibration as
 * values at fixed offsets in that port's sensor block. The offset tables turn a point or segment
 * number, counted from 1, into block offsets, and ReadPoint and WritePoint move the three floats
 * of a point. Temperature is not read from this port: those calls go to the level sensor, once
 * CheckSensor has confirmed there is a usable one.
 */
#include "families/CPHORPSensor.h"

#include "families/CGravlockComm.h"

namespace TWSystem {

namespace {

constexpr uint16_t kPhParameter = 1;
constexpr uint16_t kPhMillivoltsParameter = 2;
constexpr uint16_t kOrpParameter = 3;

// Offsets within the sensor block. The count and the calibration word take one register each, the
// floats two, so the pH points start at 118 and the ORP point at 145.
constexpr uint16_t kPhPointCountOffset = 117;
constexpr uint16_t kOrpCalWordOffset = 144;
constexpr uint16_t kOrpSlopeOffset = 151;
constexpr uint16_t kOrpOffsetOffset = 153;

// Buffer pH, millivolts and temperature of pH points 1 to 3, and of the ORP point.
constexpr uint16_t kPhPointOffsets[3][3] = {{118, 120, 122}, {124, 126, 128}, {130, 132, 134}};
// Same order as a pH row, so ReadPoint and WritePoint serve both kinds of point.
constexpr uint16_t kOrpPointOffsets[3] = {145, 147, 149};
// Slope and offset of pH segments 1 and 2.
constexpr uint16_t kPhSlopeOffsets[2] = {136, 140};
// Slope and offset alternate in the block: segment 1 has 136 and 138, segment 2 has 140 and 142.
constexpr uint16_t kPhOffsetOffsets[2] = {138, 142};

bool IsPoint(uint16_t point)
{
    // Guards the table index point - 1; 0 must be refused, as it would give index -1.
    return point >= 1 && point <= 3;
}

bool IsSegment(uint16_t segment)
{
    // Three points bound two segments, hence one fewer than the points.
    return segment == 1 || segment == 2;
}

} // namespace

uint32_t CPHORPSensor::CheckSensor() const
{
    // The level sensor must be another object: if it were this one, the temperature calls would be
    // forwarded back here without end. The addresses are compared as void pointers because the two
    // types differ.
    const bool levelUsable =
        m_levelSensor && static_cast<const void*>(m_levelSensor) != static_cast<const void*>(this);
    return IsUsable(kPhOrpSensorTag) && levelUsable ? 0 : kDevInvalidObject;
}

uint32_t CPHORPSensor::ReadTemperature(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly)
{
    const uint32_t result = CheckSensor();
    // The check has to come first, since m_levelSensor may be null.
    return result != 0 ? result : m_levelSensor->ReadTemperature(value, quality, unitId, cachedOnly);
}

uint32_t CPHORPSensor::GetTemperatureUnits(uint16_t& unitId)
{
    const uint32_t result = CheckSensor();
    return result != 0 ? result : m_levelSensor->GetTemperatureUnits(unitId);
}

uint32_t CPHORPSensor::SetTemperatureUnits(uint16_t unitId)
{
    const uint32_t result = CheckSensor();
    return result != 0 ? result : m_levelSensor->SetTemperatureUnits(unitId);
}

uint32_t CPHORPSensor::ReadPoint(const uint16_t (&offsets)[3], CalPoint_s& values)
{
    // The pairs hold pointers so that the loop fills the caller's structure. Reading stops at the
    // first failure, and the fields read before it keep their new values.
    for (const auto& [offset, value] :
         {std::pair{offsets[0], &values.value}, std::pair{offsets[1], &values.millivolts},
          std::pair{offsets[2], &values.temperature}}) {
        if (const uint32_t result = ReadBlockFloat(offset, *value); result != 0) {
            return result;
        }
    }
    return 0;
}

uint32_t CPHORPSensor::WritePoint(const uint16_t (&offsets)[3], const CalPoint_s& values)
{
    // Three separate writes in the order value, millivolts, temperature; after a failure the
    // earlier ones stay in the sensor.
    for (const auto& [offset, value] :
         {std::pair{offsets[0], values.value}, std::pair{offsets[1], values.millivolts},
          std::pair{offsets[2], values.temperature}}) {
        if (const uint32_t result = WriteBlockFloat(offset, value); result != 0) {
            return result;
        }
    }
    return 0;
}

uint32_t CPHORPSensor::ReadPH(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly)
{
    return ReadPortValue(kPhParameter, value, quality, unitId, cachedOnly);
}

uint32_t CPHORPSensor::ReadPHMillivolts(float& value, uint16_t& quality, uint16_t& unitId,
                                        uint32_t cachedOnly)
{
    return ReadPortValue(kPhMillivoltsParameter, value, quality, unitId, cachedOnly);
}

uint32_t CPHORPSensor::ReadORP(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly)
{
    return ReadPortValue(kOrpParameter, value, quality, unitId, cachedOnly);
}

uint32_t CPHORPSensor::GetPHUnits(uint16_t& unitId)
{
    return GetPortUnits(kPhParameter, unitId);
}

uint32_t CPHORPSensor::SetPHUnits(uint16_t unitId)
{
    return SetPortUnits(kPhParameter, unitId);
}

uint32_t CPHORPSensor::GetPHMillivoltsUnits(uint16_t& unitId)
{
    return GetPortUnits(kPhMillivoltsParameter, unitId);
}

uint32_t CPHORPSensor::SetPHMillivoltsUnits(uint16_t unitId)
{
    return SetPortUnits(kPhMillivoltsParameter, unitId);
}

uint32_t CPHORPSensor::GetORPUnits(uint16_t& unitId)
{
    return GetPortUnits(kOrpParameter, unitId);
}

uint32_t CPHORPSensor::SetORPUnits(uint16_t unitId)
{
    return SetPortUnits(kOrpParameter, unitId);
}

uint32_t CPHORPSensor::GetPHCalPointCount(uint16_t& count)
{
    return ReadBlockUShort(kPhPointCountOffset, count);
}

uint32_t CPHORPSensor::SetPHCalPointCount(uint16_t count)
{
    // Only the count changes here. The point calls accept 1 to 3 whatever it says, so the caller
    // keeps the count and the points in step.
    return WriteBlockUShort(kPhPointCountOffset, count);
}

uint32_t CPHORPSensor::GetPHCalPoint(uint16_t point, CalPoint_s& values)
{
    // Point 2 takes row 1, offsets 124, 126 and 128. Another number than 1 to 3 is refused before
    // the table is indexed.
    return IsPoint(point) ? ReadPoint(kPhPointOffsets[point - 1], values) : kDevInvalidParameter;
}

uint32_t CPHORPSensor::SetPHCalPoint(uint16_t point, const CalPoint_s& values)
{
    return IsPoint(point) ? WritePoint(kPhPointOffsets[point - 1], values) : kDevInvalidParameter;
}

uint32_t CPHORPSensor::GetPHCalSlope(uint16_t segment, float& slope)
{
    // Segment 2 gives index 1 and so offset 140; its calibration offset is the next float, at 142.
    return IsSegment(segment) ? ReadBlockFloat(kPhSlopeOffsets[segment - 1], slope) : kDevInvalidParameter;
}

uint32_t CPHORPSensor::SetPHCalSlope(uint16_t segment, float slope)
{
    return IsSegment(segment) ? WriteBlockFloat(kPhSlopeOffsets[segment - 1], slope) : kDevInvalidParameter;
}

uint32_t CPHORPSensor::GetPHCalOffset(uint16_t segment, float& offset)
{
    return IsSegment(segment) ? ReadBlockFloat(kPhOffsetOffsets[segment - 1], offset) : kDevInvalidParameter;
}

uint32_t CPHORPSensor::SetPHCalOffset(uint16_t segment, float offset)
{
    return IsSegment(segment) ? WriteBlockFloat(kPhOffsetOffsets[segment - 1], offset) : kDevInvalidParameter;
}

uint32_t CPHORPSensor::GetORPCalWord(uint16_t& word)
{
    return ReadBlockUShort(kOrpCalWordOffset, word);
}

uint32_t CPHORPSensor::SetORPCalWord(uint16_t word)
{
    return WriteBlockUShort(kOrpCalWordOffset, word);
}

uint32_t CPHORPSensor::GetORPCalPoint(CalPoint_s& values)
{
    // There is a single ORP point, so no number has to be checked.
    return ReadPoint(kOrpPointOffsets, values);
}

uint32_t CPHORPSensor::SetORPCalPoint(const CalPoint_s& values)
{
    return WritePoint(kOrpPointOffsets, values);
}

uint32_t CPHORPSensor::GetORPCalSlope(float& slope)
{
    return ReadBlockFloat(kOrpSlopeOffset, slope);
}

uint32_t CPHORPSensor::SetORPCalSlope(float slope)
{
    // Slope and offset are written on their own; setting the ORP point does not recompute them
    // here.
    return WriteBlockFloat(kOrpSlopeOffset, slope);
}

uint32_t CPHORPSensor::GetORPCalOffset(float& offset)
{
    return ReadBlockFloat(kOrpOffsetOffset, offset);
}

uint32_t CPHORPSensor::SetORPCalOffset(float offset)
{
    return WriteBlockFloat(kOrpOffsetOffset, offset);
}

uint32_t CPHORPSensor::GetPHORPSensorSerialNumber()
{
    return SensorSerialNumber();
}

} // namespace TWSystem
