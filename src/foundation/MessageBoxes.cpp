/*
 * Turns each call into a MessageBoxRequest and passes it to the one installed IMessageSink, whose
 * answer goes back to the caller unchanged. While no sink is installed, a built-in one prints the
 * text to stderr and answers with the default button. The error, information and question helpers
 * differ in icon, buttons and the text that stands in for null, and meet in the internal Show.
 */
#include "foundation/MessageBoxes.h"

#include "foundation/ErrorTexts.h"

#include <atomic>
#include <cstdio>

namespace {

class DefaultMessageSink : public IMessageSink
{
public:
    int Show(const MessageBoxRequest& request) override
    {
        // Nobody can answer: keep the message visible and take the default button.
        std::fprintf(stderr, "%s%s%s\n", request.caption.ToUtf8().c_str(),
                     request.caption.IsEmpty() ? "" : ": ", request.text.ToUtf8().c_str());
        return DefaultMessageBoxAnswer(request.style);
    }
};

// A function-local static, so a static initialiser elsewhere can already install a sink or show a
// box.
std::atomic<IMessageSink*>& InstalledSink()
{
    static std::atomic<IMessageSink*> sink{nullptr};
    return sink;
}

int Show(const char16_t* text, const char16_t* caption, uint32_t style, void* owner)
{
    MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.style = style;
    request.owner = owner;
    return GetMessageSink().Show(request);
}

} // namespace

int ShowMessageBox(const CWideString& text, uint32_t style)
{
    MessageBoxRequest request;
    request.text = text;
    request.style = style;
    return GetMessageSink().Show(request);
}

int DefaultMessageBoxAnswer(uint32_t style)
{
    // Yes/No with the second-button bit answers No, without it Yes; a style with OK alone ignores
    // the bit.
    const bool second = (style & kMessageBoxDefaultButton2) != 0;
    switch (style & kMessageBoxButtonMask) {
    case kMessageBoxYesNo:
    case kMessageBoxYesNoCancel:
        return second ? kMessageBoxIdNo : kMessageBoxIdYes;
    case kMessageBoxOkCancel:
        return second ? kMessageBoxIdCancel : kMessageBoxIdOk;
    default:
        return kMessageBoxIdOk;
    }
}

// Returns the sink it replaces so that the caller can put it back. Ownership stays with the
// caller: the sink must outlive its installation.
IMessageSink* SetMessageSink(IMessageSink* sink)
{
    return InstalledSink().exchange(sink);
}

IMessageSink& GetMessageSink()
{
    static DefaultMessageSink fallback;
    // Loaded once, so the null test and the dereference see the same pointer even if another
    // thread swaps the sink.
    IMessageSink* sink = InstalledSink().load();
    return sink ? *sink : fallback;
}

int ShowErrorBox(const char16_t* text, void* owner, const char16_t* caption)
{
    return Show(text ? text : u"Error", caption, kMessageBoxOk | kMessageBoxIconError, owner);
}

int ShowErrorCodeMessageBox(const char16_t* text, uint32_t code, void* owner, const char16_t* caption)
{
    // The code is padded to eight hex digits: 5 shows as 00000005.
    const CWideString message(u"%s\nError Code: %08X\n%s", text ? text : u"", code, GetErrorText(code));
    return ShowErrorBox(message.GetBuffer(), owner, caption);
}

int ShowInfoMessageBox(const char16_t* text, void* owner)
{
    return Show(text ? text : u"Warning", nullptr, kMessageBoxOk | kMessageBoxIconInformation, owner);
}

int ShowQuestionBox(const char16_t* text, void* owner, uint32_t extraStyle, const char16_t* caption)
{
    uint32_t style = kMessageBoxYesNo | kMessageBoxIconQuestion;
    // Compared as a whole, not masked: 256 is added, 257 adds nothing.
    if (extraStyle < 257) {
        style |= extraStyle;
    }
    return Show(text ? text : u"???", caption, style, owner);
}
