#pragma once
// Small pieces the calibration pages share: their labels and fields, the standards' names, the last
// reading of an engine's history.

#include "controls/DialogUtilities.h"

#include <QLineEdit>
#include <QString>

#include <cstdint>

class QComboBox;
class QGridLayout;
class QLabel;
class QWidget;

QLabel* NewCalLabel(QWidget* parent, int id, const QString& text);
QLineEdit* NewCalField(QWidget* parent, int id, bool readOnly);
QComboBox* NewCalList(QWidget* parent, int id);
// Appends a row "label  read-only field" to the page's grid; the field is returned.
QLineEdit* AddCalFieldRow(QWidget* page, QGridLayout* grid, int labelId, const QString& label, int fieldId);
// "Specific Conductivity (µS/cm @25° C):" of the conductivity pages, with the reference temperature text.
QString SpecificConductivityLabel(const QString& referenceTemperature);
// The fixed English name of a calibration standard code.
QString CalStandardText(int32_t code);
// Adds the codes with their names; the code is each entry's data.
void AddCalStandards(QComboBox* list, std::initializer_list<int32_t> codes);
// Selects the entry named after the code; none when it has no entry.
void SelectCalStandard(QComboBox* list, int32_t code);
// The selected entry's code, -1 without a selection.
int32_t SelectedCalStandard(const QComboBox* list);
// The field's text read as a decimal number (ReadTypedFloat: the language's sign or ".", full-width digits
// too); false when it is none, the value then unchanged.
bool ReadCalNumber(const QLineEdit* field, float& value);

// The last reading of one of an engine's histories.
struct CalReading
{
    float value = 0.0f;
    float temperature = 0.0f;
    uint16_t status = 0;
    uint16_t unit = 0;
    uint16_t temperatureStatus = 0;
    uint16_t temperatureUnit = 0;
};

template <class Engine> bool LastCalReading(const Engine& engine, int which, CalReading& reading)
{
    return engine.GetLastReadings(which, reading.value, reading.status, reading.unit, reading.temperature,
                                  reading.temperatureStatus, reading.temperatureUnit);
}

// A stabilisation page's fields of a reading and the significant digits of its value and its change.
struct CalReadingFields
{
    QLineEdit* value;
    unsigned valueDigits;
    QLineEdit* temperature;
    QLineEdit* delta;
    unsigned deltaDigits;
};

// The value and temperature of the last reading of one history and the value's change over another.
template <class Engine>
void ShowCalReading(const Engine& engine, int history, int deltaHistory, const CalReadingFields& fields)
{
    CalReading reading;
    if (LastCalReading(engine, history, reading)) {
        fields.value->setText(FormatSignificantDigits(reading.value, fields.valueDigits));
        fields.temperature->setText(FormatSignificantDigits(reading.temperature, 4));
    }
    float valueChange = 0.0f;
    float temperatureChange = 0.0f;
    if (engine.GetReadingDeltas(deltaHistory, valueChange, temperatureChange)) {
        fields.delta->setText(FormatSignificantDigits(valueChange, fields.deltaDigits));
    }
}
