#pragma once
// The title of a log's graph: the tokens between percent signs ("%SiteName%", in any letter case)
// replaced by the log's summary fields.

#include "foundation/CWideString.h"

struct LogFileSummary_s;

// "%SITENAME%", "%LOGNAME%", "%CREATEDATE%", "%CREATEDATETIME%", "%SERIALNUM%" (six digits at least),
// "%DEVICETYPE%" and "%LOGTYPE%", each replaced everywhere. A lone percent sign stays as it is.
CWideString ExpandGraphTitleTokens(const CWideString& title, const LogFileSummary_s& summary);
