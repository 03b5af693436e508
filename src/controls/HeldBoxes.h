#pragma once
// The boxes of a step that follows a command are kept while the object lives instead of shown, so that
// the command's own box can tell them once (a reset that took, and the page read after it). Every box of
// the program goes through the one prompt seam, so all are kept; each answers with its default button.
// User-interface thread only; one at a time.

#include "controls/IPromptSink.h"

#include <QString>
#include <QStringList>

class HeldBoxes : public IPromptSink
{
public:
    HeldBoxes();
    ~HeldBoxes() override;
    HeldBoxes(const HeldBoxes&) = delete;
    HeldBoxes& operator=(const HeldBoxes&) = delete;

    int Show(const MessageBoxRequest& request) override;
    // The texts of the boxes kept so far, in order.
    const QStringList& Texts() const { return m_texts; }

private:
    IMessageSink* m_previousBoxes = nullptr;
    IPromptSink* m_previousPrompts = nullptr;
    QStringList m_texts;
};
