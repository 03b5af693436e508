#pragma once
// The one seam through which code below the user interface shows a message box. The application
// installs its implementation at start-up; without one, the default sink answers. A sink may be called
// from any thread; one that shows widgets must hand the request to the user-interface thread itself.

#include "foundation/CWideString.h"

#include <cstdint>

// Style bits and answers, in the Windows message-box values that callers compare with.
inline constexpr uint32_t kMessageBoxOk = 0x0000;
inline constexpr uint32_t kMessageBoxOkCancel = 0x0001;
inline constexpr uint32_t kMessageBoxYesNoCancel = 0x0003;
inline constexpr uint32_t kMessageBoxYesNo = 0x0004;
inline constexpr uint32_t kMessageBoxIconError = 0x0010;
inline constexpr uint32_t kMessageBoxIconQuestion = 0x0020;
inline constexpr uint32_t kMessageBoxIconWarning = 0x0030;
inline constexpr uint32_t kMessageBoxIconInformation = 0x0040;
inline constexpr uint32_t kMessageBoxDefaultButton2 = 0x0100;
inline constexpr uint32_t kMessageBoxButtonMask = 0x000F;
inline constexpr uint32_t kMessageBoxIconMask = 0x00F0;

inline constexpr int kMessageBoxIdOk = 1;
inline constexpr int kMessageBoxIdCancel = 2;
inline constexpr int kMessageBoxIdYes = 6;
inline constexpr int kMessageBoxIdNo = 7;

struct MessageBoxRequest
{
    CWideString text;
    CWideString caption; // null: the sink's default caption
    uint32_t style = kMessageBoxOk;
    void* owner = nullptr; // the owner window of the implementation, or null
};

class IMessageSink
{
public:
    virtual ~IMessageSink() = default;
    // Shows the box and returns the pressed button (kMessageBoxId...). Blocks until answered.
    virtual int Show(const MessageBoxRequest& request) = 0;
};

// The button a box answers with when nobody presses one: the default button (the first one unless
// kMessageBoxDefaultButton2 asks for the second).
int DefaultMessageBoxAnswer(uint32_t style);

// Installs a sink (not owned; null restores the default one) and returns the previous one.
IMessageSink* SetMessageSink(IMessageSink* sink);
// The installed sink, or the default one, which writes the text to standard error and answers with
// DefaultMessageBoxAnswer.
IMessageSink& GetMessageSink();
