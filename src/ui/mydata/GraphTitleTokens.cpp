/*
 * Collects a log's summary fields as display texts and has ExpandGraphTitle put them in place of
 * the title's tokens.
 */
#include "ui/mydata/GraphTitleTokens.h"

#include "controls/WidgetTexts.h"
#include "device/DeviceModels.h"
#include "services/CMVeskServices.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/home/GraphTitle.h"

CWideString ExpandGraphTitleTokens(const CWideString& title, const LogFileSummary_s& summary)
{
    if (title.IsEmpty()) {
        return CWideString(u"");
    }
    const char16_t* model = GetDeviceModelName(summary.deviceTypeId);
    GraphTitleValues values;
    values.siteName = ToQString(summary.siteName);
    values.logName = ToQString(summary.logName);
    // The two creation texts come from the same time and differ just in the second argument.
    values.createDate = ToQString(FormatDateText(summary.creationTime, true, true));
    values.createDateTime = ToQString(FormatDateText(summary.creationTime, false, true));
    // Pads with zeros: 1234 becomes "001234", while longer numbers stay whole.
    values.serialNumber = QString::asprintf("%06u", summary.deviceSerialNumber);
    // An unknown device type, with no model name, gives an empty text.
    values.deviceType = QString::fromUtf16(model ? model : u"");
    values.logType = ToQString(LogTypeIdToText(static_cast<uint16_t>(summary.logType)));
    return ToWideString(ExpandGraphTitle(ToQString(title), values));
}
