/*
 * Builds the text of a box listing set-up values. The gravity, mode and reminder functions each
 * turn one value into text and pass it to BoxValueLine; the caller joins the lines and can hand
 * them to BoxAcknowledgedText for a heading.
 */
#include "ui/setup/BoxValueLines.h"

#include "controls/WidgetTexts.h"
#include "foundation/TextFormat.h"
#include "sitedb/CLevelConfigurationData_s.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"

namespace {

constexpr uint32_t kGravityName = 10103;
constexpr uint32_t kDynamicFactorName = 10169;
constexpr uint32_t kModeName = 10170;
constexpr uint32_t kReminderName = 10179;

} // namespace

QString BoxValueLine(const QString& name, const QString& value)
{
    // The line break comes first, so lines can be joined as they are and appended straight to a
    // heading.
    return QLatin1Char('\n') + name + QStringLiteral(":\t") + value;
}

QString BoxValueLine(uint32_t nameId, const QString& value)
{
    return BoxValueLine(MessageText(nameId), value);
}

QString BoxNumberText(float value)
{
    // "%g" writes at most six significant digits and drops trailing zeros, so 1.0 becomes "1" and
    // the float nearest 0.998 shows as "0.998".
    return QString::fromStdU16String(FormatTextOf(u"%g", double(value)));
}

QString BoxGravityLine(bool dynamic, const CLevelConfigurationData_s& level)
{
    return dynamic ? BoxValueLine(kDynamicFactorName, BoxNumberText(level.dynamicSpecificGravityFactor))
                   : BoxValueLine(kGravityName, BoxNumberText(level.specificGravity));
}

QString BoxLevelModeLine(uint16_t measurementMode)
{
    return BoxValueLine(kModeName, ToQString(LevelOutputNameText(measurementMode)));
}

QString BoxReminderLine(bool on)
{
    return BoxValueLine(kReminderName, ProgramTextString(on ? u"On" : u"Off"));
}

QString BoxAcknowledgedText(const QString& lines)
{
    // An empty text is what stands for nothing acknowledged, so callers must pass no placeholder
    // or blank line in that case.
    return lines.isEmpty()
               ? QString::fromUtf16(
                     ProgramText(u"The instrument acknowledged none of the new set-up before the failure."))
               : QString::fromUtf16(ProgramText(u"Before the failure the instrument acknowledged:")) + lines;
}
