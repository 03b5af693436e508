/*
 * Creates the labels, fields and lists of the calibration pages and turns what they show into
 * values. Each new widget gets its control id at once. A calibration standard travels as the item
 * data of its list entry, so the pages work with codes while the user sees names.
 */
#include "ui/calibration/CalPageControls.h"

#include "controls/ControlIds.h"
#include "controls/LiteralTexts.h"
#include "controls/WidgetTexts.h"
#include "foundation/DecimalSign.h"
#include "services/CCalData.h"
#include "sitedb/UnitsAndTimes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

QLabel* NewCalLabel(QWidget* parent, int id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    SetControlId(label, id);
    return label;
}

QLineEdit* NewCalField(QWidget* parent, int id, bool readOnly)
{
    auto* field = new QLineEdit(parent);
    SetControlId(field, id);
    field->setReadOnly(readOnly);
    return field;
}

QLineEdit* AddCalFieldRow(QWidget* page, QGridLayout* grid, int labelId, const QString& label, int fieldId)
{
    // An empty grid already reports one row, so the first pair goes into row 1. The number is read
    // once because adding the label raises it.
    const int row = grid->rowCount();
    grid->addWidget(NewCalLabel(page, labelId, label), row, 0);
    QLineEdit* field = NewCalField(page, fieldId, true);
    grid->addWidget(field, row, 1);
    return field;
}

QComboBox* NewCalList(QWidget* parent, int id)
{
    auto* list = new QComboBox(parent);
    SetControlId(list, id);
    return list;
}

QString SpecificConductivityLabel(const QString& referenceTemperature)
{
    constexpr uint32_t kSpecificConductivityText = 10308;
    return MessageText(kSpecificConductivityText) + QStringLiteral(" (\u00b5S/cm ") + referenceTemperature +
           QLatin1Char(')') + MessageText(kTextColon);
}

QString CalStandardText(int32_t code)
{
    CWideString name;
    CCalData::GetCalibrationStandardName(code, name);
    return LiteralText(ToQString(name));
}

void AddCalStandards(QComboBox* list, std::initializer_list<int32_t> codes)
{
    // Entries are appended, so filling the same list twice gives doubles, of which
    // SelectCalStandard() finds the first.
    for (int32_t code : codes) {
        list->addItem(CalStandardText(code), static_cast<int>(code));
    }
}

void SelectCalStandard(QComboBox* list, int32_t code)
{
    // findData() gives -1 for a code without an entry, and index -1 clears the selection.
    list->setCurrentIndex(list->findData(static_cast<int>(code)));
}

int32_t SelectedCalStandard(const QComboBox* list)
{
    // Without the test, an empty selection would read as 0 and look like a code.
    return list->currentIndex() < 0 ? -1 : list->currentData().toInt();
}

bool ReadCalNumber(const QLineEdit* field, float& value)
{
    const std::optional<float> read = ReadTypedFloat(field->text().toStdU16String());
    if (read) {
        value = *read;
    }
    return read.has_value();
}
