#include "controls/HeldBoxes.h"

#include "controls/WidgetTexts.h"

HeldBoxes::HeldBoxes()
{
    // Installing a prompt sink installs it as the box seam too: the seam's former sink comes back on its
    // own when this one goes.
    m_previousBoxes = SetMessageSink(this);
    m_previousPrompts = SetPromptSink(this);
}

HeldBoxes::~HeldBoxes()
{
    SetPromptSink(m_previousPrompts);
    SetMessageSink(m_previousBoxes);
}

int HeldBoxes::Show(const MessageBoxRequest& request)
{
    m_texts.push_back(ToQString(request.text));
    return DefaultMessageBoxAnswer(request.style);
}
