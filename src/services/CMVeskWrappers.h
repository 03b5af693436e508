#pragma once
// The common pattern of the facade's one-operation wrappers: the check, the services call, the box
// with the row's text (special codes first) and the row's result. Included by the wrapper sources only.

#include "services/CMVesk.h"

#include "foundation/IMessageSink.h"
#include "services/CMVeskServices.h"
#include "services/ServiceResultCodes.h"
#include "sitedb/MessageTexts.h"

inline constexpr uint32_t kFacadeUnexpected = 0x8000FFFF;

inline bool FacadeFailed(uint32_t code)
{
    return static_cast<int32_t>(code) < 0;
}

// The box of a text id with arguments, after a failure; the result passes through.
template <typename... Args>
uint32_t ReportFormattedFailure(uint32_t result, uint32_t textId, const Args&... args)
{
    if (FacadeFailed(result)) {
        CWideString text;
        text.Format(LoadMessageText(textId).GetBuffer(), args...);
        CMVesk::ReportError(text, result, kMessageBoxIconError, true);
    }
    return result;
}

template <typename Op> uint32_t CMVesk::Wrap(const WrapperRule& rule, Op&& op)
{
    if (rule.needsReady ? !IsDeviceReady() : !m_services) {
        return kServiceInvalidDeviceType;
    }
    try {
        uint32_t result = op(*m_services);
        if (!FacadeFailed(result)) {
            return rule.outcome == Outcome::PassCode ? result : 0u;
        }
        ReportFailure(rule, result);
        return rule.outcome == Outcome::ZeroOrUnknown ? kServiceUnknownError : result;
    } catch (...) {
        return rule.exceptionCode;
    }
}
