#pragma once
// What the text tables need from the program around them: the folder of the override and dump files.
// The application installs its own host at start-up, before it selects a language; tests install their
// own. Without a host there is no folder: no override is read and a dump needs an explicit path.
// The few message boxes of selection and dump go through the message sink (foundation/IMessageSink.h).

#include "foundation/CWideString.h"

#include <filesystem>
#include <memory>

class ITextTableHost
{
public:
    virtual ~ITextTableHost() = default;

    // The "Translate" folder of the working folder (created when missing); empty when there is none.
    virtual std::filesystem::path GetTranslateFolder() = 0;
};

// Installs the host (null removes it). Called on the user-interface thread.
void SetTextTableHost(std::shared_ptr<ITextTableHost> host);
std::shared_ptr<ITextTableHost> GetTextTableHost();

// The installed host's folder, or empty.
std::filesystem::path GetTextTableFolder();
// A box with an OK button; warning selects the exclamation icon. An empty caption means the program's
// title.
void ShowTextTableMessage(const CWideString& text, const CWideString& caption, bool warning);
// A Yes/No question with the exclamation icon, No by default; true only for Yes.
bool AskTextTableQuestion(const CWideString& text, const CWideString& caption);

// The UTF-16 form of a path, for messages.
CWideString PathToWideString(const std::filesystem::path& path);
