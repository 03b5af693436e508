#include "ui/setup/BoxValueLines.h"

#include "foundation/SystemStringTable.h"
#include "foundation/TextFormat.h"

QString BoxValueLine(const QString& name, const QString& value)
{
    return QLatin1Char('\n') + name + QStringLiteral(":\t") + value;
}

QString BoxValueLine(uint32_t nameId, const QString& value)
{
    return BoxValueLine(QString::fromUtf16(GetSystemString(nameId)), value);
}

QString BoxNumberText(float value)
{
    return QString::fromStdU16String(FormatTextOf(u"%g", double(value)));
}
