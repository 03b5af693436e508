#include "controls/UnreadInstrumentValues.h"

#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "services/CMVesk.h"

bool UnreadInstrumentValues::FacadeRead(uint32_t code, const QString& failureText)
{
    if (static_cast<int32_t>(code) >= 0) {
        return true;
    }
    if (CMVesk::IsQuietFailure(code)) {
        m_untold.append(ToQString(CMVesk::FailureText(ToWideString(failureText), code)));
    }
    return false;
}

bool UnreadInstrumentValues::ChannelRead(uint32_t code, const QString& failureText)
{
    if (code == 0) {
        return true;
    }
    m_untold.append(ToQString(CMVesk::FailureText(ToWideString(failureText), code)));
    return false;
}

void UnreadInstrumentValues::Tell(QWidget* owner)
{
    if (m_untold.isEmpty()) {
        return;
    }
    GetPromptSink().ShowBox(owner, m_untold.join(QStringLiteral("\n\n")),
                            kMessageBoxOk | kMessageBoxIconError);
    m_untold.clear();
}
