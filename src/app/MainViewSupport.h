#pragma once
// Small helpers that the main view's sources share.

#include "controls/IPromptSink.h"
#include "controls/WaitCursor.h"

#include <QApplication>

#include <cstdint>

namespace mainview {

// A box over the view through the prompt seam; the pressed button.
inline int ShowBox(QWidget* owner, const QString& text, uint32_t style)
{
    return GetPromptSink().ShowBox(owner, text, style);
}

// Ready, pending, running or suspended: a log that takes notes.
inline bool IsActiveLogStatus(uint16_t status)
{
    return status >= 10 && status <= 13;
}

} // namespace mainview
