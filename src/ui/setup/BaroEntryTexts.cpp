#include "ui/setup/BaroEntryTexts.h"

#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"

#include <cstdio>

double BaroEntryNumber(const QString& text)
{
    CWideString number = ToWideString(text);
    return number.ToDouble();
}

QString BaroRangeText(double minimum, double maximum, uint16_t unitId)
{
    // The numbers in the process locale, as the entry texts beside them.
    char numbers[2][64];
    std::snprintf(numbers[0], sizeof numbers[0], "%g", minimum);
    std::snprintf(numbers[1], sizeof numbers[1], "%g", maximum);
    return QStringLiteral("(%1 to %2 %3)")
        .arg(QString::fromLatin1(numbers[0]), QString::fromLatin1(numbers[1]),
             ToQString(GetUnitAbbreviation(unitId)));
}
