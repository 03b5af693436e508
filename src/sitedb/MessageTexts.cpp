#include "sitedb/MessageTexts.h"

#include "foundation/IMessageSink.h"
#include "foundation/MessageStringTable.h"

CWideString LookupMessageText(uint32_t id)
{
    CWideString text = GetMessageString(id);
    if (text.IsEmpty()) {
        // There are no module string resources to fall back on here: the table is the only source.
        MessageBoxRequest request;
        request.text = u"Unable to load string from string table.";
        request.style = kMessageBoxOk;
        GetMessageSink().Show(request);
    }
    return text;
}

CWideString LoadMessageText(uint32_t id)
{
    return LookupMessageText(id);
}
