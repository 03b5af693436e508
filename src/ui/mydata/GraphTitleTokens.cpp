#include "ui/mydata/GraphTitleTokens.h"

#include "device/DeviceModels.h"
#include "services/CMVeskServices.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"

#include <cwctype>
#include <string>

namespace {

// Letters between two percent signs go upper case so that tokens match in any case; text outside the
// signs, and after a last lone sign, keeps its case.
CWideString UpperCaseTokens(std::u16string_view title)
{
    std::u16string out;
    out.reserve(title.size());
    bool insideToken = false;
    bool percentFollows = false;
    for (size_t i = 0; i < title.size(); ++i) {
        const char16_t c = title[i];
        if (c == u'%') {
            out += c;
            insideToken = (i > 0 && title[i - 1] == u'%') ? true : !insideToken;
            percentFollows = title.find(u'%', i + 1) != std::u16string_view::npos;
        } else if (insideToken && percentFollows) {
            out += static_cast<char16_t>(std::towupper(c));
        } else {
            out += c;
        }
    }
    return CWideString(std::u16string_view(out));
}

} // namespace

CWideString ExpandGraphTitleTokens(const CWideString& title, const LogFileSummary_s& summary)
{
    if (title.IsEmpty()) {
        return CWideString(u"");
    }
    CWideString text = UpperCaseTokens(title.View());
    const CWideString serial(u"%06u", summary.deviceSerialNumber);
    const char16_t* model = GetDeviceModelName(summary.deviceTypeId);
    const struct
    {
        const char16_t* token;
        CWideString value;
    } replacements[] = {
        {u"%SITENAME%", summary.siteName},
        {u"%LOGNAME%", summary.logName},
        {u"%CREATEDATE%", FormatDateText(summary.creationTime, true, true)},
        {u"%CREATEDATETIME%", FormatDateText(summary.creationTime, false, true)},
        {u"%SERIALNUM%", serial},
        {u"%DEVICETYPE%", CWideString(model ? model : u"")},
        {u"%LOGTYPE%", LogTypeIdToText(static_cast<uint16_t>(summary.logType))},
    };
    for (const auto& r : replacements) {
        text.Replace(r.token, r.value.IsNull() ? u"" : r.value.GetBuffer());
    }
    return text;
}
