/*
 * Gathers the failures of a run of instrument reads into one box. Each read first takes in the
 * boxes held since the one before, so the texts stay in order, then adds its own text only where
 * no box was shown for its failure. Tell shows the list and empties it.
 */
#include "controls/UnreadInstrumentValues.h"

#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "services/ServiceResultCodes.h"

UnreadInstrumentValues::UnreadInstrumentValues()
    : m_held(std::in_place), m_reportsSeen(CMVesk::LastFailureReport().sequence)
{
}

UnreadInstrumentValues::~UnreadInstrumentValues()
{
    Tell(nullptr);
}

void UnreadInstrumentValues::TakeHeldBoxes()
{
    if (!m_held) {
        return;
    }
    const QStringList& texts = m_held->Texts();
    for (; m_heldTaken < texts.size(); ++m_heldTaken) {
        m_failures.append(texts[m_heldTaken]);
    }
}

bool UnreadInstrumentValues::FacadeRead(uint32_t code, const QString& failureText)
{
    TakeHeldBoxes();
    const CMVesk::FailureReport report = CMVesk::LastFailureReport();
    const bool reported = report.sequence != m_reportsSeen;
    // Noted even when the read succeeded, or its report would be taken for the next read's.
    m_reportsSeen = report.sequence;
    // The top bit marks a failure: 0x830100a5 is negative as int32_t, while 0 and small positive
    // codes pass.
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
        m_failures.append(ToQString(CMVesk::FailureText(ToWideString(failureText), failure)));
    }
    return false;
}

bool UnreadInstrumentValues::ChannelRead(uint32_t code, const QString& failureText)
{
    TakeHeldBoxes();
    if (code == 0) {
        return true;
    }
    m_failures.append(ToQString(CMVesk::FailureText(ToWideString(failureText), code)));
    return false;
}

void UnreadInstrumentValues::Tell(QWidget* owner)
{
    TakeHeldBoxes();
    // Let go only after its texts are taken, and before ShowBox, which would otherwise be held
    // too.
    m_held.reset();
    // A read made again that failed again is one failure.
    m_failures.removeDuplicates();
    if (m_failures.isEmpty()) {
        return;
    }
    GetPromptSink().ShowBox(owner, m_failures.join(QStringLiteral("\n\n")),
                            kMessageBoxOk | kMessageBoxIconError);
    m_failures.clear();
}
