#pragma once
// The messages that windows and worker threads send one another, as Qt event types. A posted message
// is a WindowMessageEvent handed to QCoreApplication::postEvent (any thread may post; the receiver
// handles it on its own thread, in posting order); a sent one is a direct call of the receiver.

#include "services/MyDataTreeRefreshRequest.h"

#include <QEvent>

#include <cstdint>
#include <memory>

class QObject;

enum class WindowMessage : int
{
    // The registered messages, in their order of registration.
    LifelinePacketReceived = QEvent::User + 1,
    DeviceDisconnected,
    SelectListViewRowRequest,
    TimeDisplayChangeRequest, // sent: a direct call, never posted
    MyDataTreeRefreshRequest,
    MyDataTextViewRefreshRequest,
    MyDataGraphViewRefreshRequest,
    HomeGraphViewRefreshRequest,
    GeneralSettingsChanged,
    HomeViewSettingsChanged,
    DataViewSettingsChanged,
    GraphViewDefaultSettingsChanged,
    SensorCalibrationChanged,
    LogConfigurationChanged,
    SiteEditStateChangeRequest,
    // The private messages, at the offset from WM_USER that callers know them by.
    StartupConnectionPrompt = QEvent::User + 0x400 + 11,
    CheckedTreeCheckChanged = QEvent::User + 0x400 + 16,
    TreeItemDropped = QEvent::User + 0x400 + 17,
    TreeSelectionChanged = QEvent::User + 0x400 + 18,
    ShowMyData = QEvent::User + 0x400 + 19,
    HomeViewReadings = QEvent::User + 0x400 + 20,
};

// The registered name of a registered message ("UWM_..."); empty for a private one.
const char* RegisteredMessageName(WindowMessage message);
// The registered message of that name; false when no message has it.
bool FindRegisteredMessage(const char* name, WindowMessage& message);

class WindowMessageEvent : public QEvent
{
public:
    WindowMessageEvent(WindowMessage message, uintptr_t wParam, intptr_t lParam,
                       std::unique_ptr<MyDataTreeRefreshRequest_s> payload = nullptr);

    WindowMessage Message() const { return static_cast<WindowMessage>(type()); }
    uintptr_t WParam() const { return m_wParam; }
    intptr_t LParam() const { return m_lParam; }
    // The request carried along; the receiver may take it. An event dropped undelivered frees it.
    MyDataTreeRefreshRequest_s* Payload() const { return m_payload.get(); }
    std::unique_ptr<MyDataTreeRefreshRequest_s> TakePayload() { return std::move(m_payload); }

private:
    uintptr_t m_wParam;
    intptr_t m_lParam;
    std::unique_ptr<MyDataTreeRefreshRequest_s> m_payload;
};

// Posts the message to the receiver; false (the payload freed) for a null receiver or for the sent
// message, which is never posted.
bool PostRegisteredMessage(QObject* receiver, WindowMessage message, uintptr_t wParam = 0,
                           intptr_t lParam = 0,
                           std::unique_ptr<MyDataTreeRefreshRequest_s> payload = nullptr);
