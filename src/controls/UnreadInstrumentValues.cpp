#include "controls/UnreadInstrumentValues.h"

#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "services/ServiceResultCodes.h"

UnreadInstrumentValues::UnreadInstrumentValues() : m_reportsSeen(CMVesk::LastFailureReport().sequence) {}

bool UnreadInstrumentValues::FacadeRead(uint32_t code, const QString& failureText)
{
    const CMVesk::FailureReport report = CMVesk::LastFailureReport();
    const bool reported = report.sequence != m_reportsSeen;
    m_reportsSeen = report.sequence;
    if (static_cast<int32_t>(code) >= 0) {
        return true;
    }
    uint32_t failure = code;
    bool told = false;
    if (reported) {
        failure = report.code;
        told = report.shown;
    } else {
        // No report: the code tells whether the facade showed a box for it.
        told = !CMVesk::IsQuietFailure(code) && code != kServiceUnknownError &&
               code != kServiceInvalidDeviceType;
    }
    if (!told) {
        m_untold.append(ToQString(CMVesk::FailureText(ToWideString(failureText), failure)));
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
