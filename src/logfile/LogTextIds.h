/*
 * Names the numeric keys under which texts are looked up, so that callers such as the note
 * formatting can pass kTextTimeUtc to GetTableText instead of a bare number.
 */
#pragma once
// Ids of the system texts that several parts of the log layer print.

#include <cstdint>

inline constexpr uint32_t kTextCreateDate = 10006;
inline constexpr uint32_t kTextApplication = 10013;
inline constexpr uint32_t kTextApplicationVersion = 10014;
inline constexpr uint32_t kTextTimeUtc = 10110;
inline constexpr uint32_t kTextUserNote = 10187;
// The list is not sorted by number, so search all of it before adding an id.
inline constexpr uint32_t kTextInterval = 10080;
inline constexpr uint32_t kTextSpecificGravity = 10103;
inline constexpr uint32_t kTextTdsFactor = 10167;
inline constexpr uint32_t kTextTemperature = 10299;
inline constexpr uint32_t kTextPressureOffset = 10522;
inline constexpr uint32_t kTextUsedBattery = 10531;
inline constexpr uint32_t kTextUsedMemory = 10534;
inline constexpr uint32_t kTextReferenceTemperature = 10544;
inline constexpr uint32_t kTextTemperatureCoefficient = 10545;
inline constexpr uint32_t kTextCurveCoefficient = 10546;
