/*
 * Builds the heading lines by loading each message text by its id and filling in one argument.
 */
#include "ui/home/HomeReadingsHeader.h"

#include "controls/WidgetTexts.h"
#include "foundation/TextFormat.h"
#include "services/CMVesk.h"
#include "sitedb/COleDateTime.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"

namespace {

constexpr uint32_t kModelLine = 65;
constexpr uint32_t kSerialLine = 66;
constexpr uint32_t kDateLine = 67;
constexpr uint32_t kTitleLine = 68;
constexpr uint32_t kHeaderTitleText = 875;

QString FormatMessage(uint32_t id, const CWideString& argument)
{
    const CWideString format = LoadMessageText(id);
    // A text without a buffer is replaced by an empty format, so the formatter is not handed a
    // null pointer.
    return QString::fromStdU16String(FormatTextOf(format.GetBuffer() ? format.GetBuffer() : u"", argument));
}

} // namespace

QStringList HomeReadingsHeaderLines(CMVesk& services)
{
    // The serial number is padded here because the message takes it as ready text; %06u sets a
    // minimum width, so a longer number keeps all its digits.
    const CWideString serial = CWideString::FromUtf8(FormatNarrowTextOf("%06u", services.GetSerialNumber()));
    const CWideString date = FormatDateTimeText(COleDateTime(GetCurrentDisplayTime()), false, true);
    // The order of this list is the order of the lines on the page.
    return {FormatMessage(kModelLine, services.GetDeviceModelName()), FormatMessage(kSerialLine, serial),
            FormatMessage(kDateLine, date), FormatMessage(kTitleLine, LoadMessageText(kHeaderTitleText))};
}
