#include "ui/setup/BaroEntryTexts.h"

#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "foundation/DecimalSign.h"
#include "texts/ProgramTexts.h"

std::optional<double> BaroEntryNumber(const QString& text)
{
    return ReadTypedNumber(text.toStdU16String());
}

QString BaroRangeText(double minimum, double maximum, uint16_t unitId)
{
    // The numbers in the language's sign, as the entry texts beside them.
    return QString::fromStdU16String(FormatTextOf(ProgramText(u"(%g to %g %s)"), minimum, maximum,
                                                  ToQString(GetUnitAbbreviation(unitId)).toStdU16String()));
}
