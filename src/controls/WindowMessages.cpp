/*
 * Maps registered messages to and from their text names through one table, and posts messages to
 * Qt objects as events. Both lookups scan the same rows, so a new registered message needs a
 * single row to work in both directions. A posted message becomes a heap-allocated
 * WindowMessageEvent with two integers and an optional owned request, and waits in Qt's event
 * queue for the receiver's thread.
 */
#include "controls/WindowMessages.h"

#include <QCoreApplication>

#include <cstring>
#include <utility>

namespace {

struct RegisteredMessage
{
    WindowMessage message;
    const char* name;
};

// The names stay as registered, spelling included: peers of other builds may look them up by name.
constexpr RegisteredMessage kRegisteredMessages[] = {
    {WindowMessage::LifelinePacketReceived, "UWM_LIFELINEPACKETRECEIVED"},
    {WindowMessage::DeviceDisconnected, "UWM_DEVICEDISCONNECTED"},
    {WindowMessage::SelectListViewRowRequest, "UWM_SELECTLISTVIEWROWREQUESTRECIEVED"},
    {WindowMessage::TimeDisplayChangeRequest, "UWM_TIMEDISPLAYCHANGEREQUEST"},
    {WindowMessage::MyDataTreeRefreshRequest, "UWM_MYDATATREEREFRESHREQUESTRECEIVED"},
    {WindowMessage::MyDataTextViewRefreshRequest, "UWM_MYDATATEXTVIEWREFRESHREQUESTRECEIVED"},
    {WindowMessage::MyDataGraphViewRefreshRequest, "UWM_MYDATAGRAPHVIEWREFRESHREQUESTRECEIVED"},
    {WindowMessage::HomeGraphViewRefreshRequest, "UWM_HOMEGRAPHVIEWREFRESHREQUESTRECEIVED"},
    {WindowMessage::GeneralSettingsChanged, "UWM_GENERALSETTINGSCHANGED"},
    {WindowMessage::HomeViewSettingsChanged, "UWM_HOMEVIEWSETTINGSCHANGED"},
    {WindowMessage::DataViewSettingsChanged, "UWM_DATAVIEWSETTINGSCHANGED"},
    {WindowMessage::GraphViewDefaultSettingsChanged, "UWM_GRAPHVIEWDEFAULTSETTINGSCHANGED"},
    {WindowMessage::SensorCalibrationChanged, "UWM_SENSORCALIBRATIONCHANGED"},
    {WindowMessage::LogConfigurationChanged, "UWM_LOGCONFIGURATIONCHANGED"},
    {WindowMessage::SiteEditStateChangeRequest, "UWM_SITEEDITENABLEDISABLEDSTATECHANGEREQUEST"},
};

} // namespace

const char* RegisteredMessageName(WindowMessage message)
{
    for (const RegisteredMessage& entry : kRegisteredMessages) {
        if (entry.message == message) {
            return entry.name;
        }
    }
    // The private messages have no row and end here, with an empty string rather than null.
    return "";
}

bool FindRegisteredMessage(const char* name, WindowMessage& message)
{
    for (const RegisteredMessage& entry : kRegisteredMessages) {
        // A null name matches no row. The comparison is case-sensitive, and without a match the
        // caller's message keeps its value.
        if (name && std::strcmp(entry.name, name) == 0) {
            message = entry.message;
            return true;
        }
    }
    return false;
}

// The message number doubles as the Qt event type, which is how Message() gets it back from
// type().
WindowMessageEvent::WindowMessageEvent(WindowMessage message, uintptr_t wParam, intptr_t lParam,
                                       std::unique_ptr<MyDataTreeRefreshRequest_s> payload)
    : QEvent(static_cast<QEvent::Type>(message)), m_wParam(wParam), m_lParam(lParam),
      m_payload(std::move(payload))
{
}

bool PostRegisteredMessage(QObject* receiver, WindowMessage message, uintptr_t wParam, intptr_t lParam,
                           std::unique_ptr<MyDataTreeRefreshRequest_s> payload)
{
    if (!receiver || message == WindowMessage::TimeDisplayChangeRequest) {
        return false;
    }
    // postEvent takes ownership of the event and deletes it after delivery, so it must come from
    // new.
    QCoreApplication::postEvent(receiver,
                                new WindowMessageEvent(message, wParam, lParam, std::move(payload)));
    return true;
}
