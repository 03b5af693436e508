#pragma once
// What the text tables need from the program around them: the folder of the override and dump files
// and the few message boxes of selection and dump. The application installs its own host at start-up,
// before it selects a language; tests install a recording one. Without a host there is no folder (no
// override is read, a dump needs an explicit path), messages are dropped and questions answer No.

#include "foundation/CWideString.h"

#include <filesystem>
#include <memory>

class ITextTableHost
{
public:
    virtual ~ITextTableHost() = default;

    // The "Translate" folder of the working folder (created when missing); empty when there is none.
    virtual std::filesystem::path GetTranslateFolder() = 0;
    // A box with an OK button; warning selects the exclamation icon. An empty caption means the
    // program's title.
    virtual void ShowMessage(const CWideString& text, const CWideString& caption, bool warning) = 0;
    // A Yes/No question with the exclamation icon; true only for Yes.
    virtual bool AskYesNo(const CWideString& text, const CWideString& caption) = 0;
};

// Installs the host (null removes it). Called on the user-interface thread.
void SetTextTableHost(std::shared_ptr<ITextTableHost> host);
std::shared_ptr<ITextTableHost> GetTextTableHost();

// Shortcuts through the installed host.
std::filesystem::path GetTextTableFolder();
void ShowTextTableMessage(const CWideString& text, const CWideString& caption, bool warning);
bool AskTextTableQuestion(const CWideString& text, const CWideString& caption);

// The UTF-16 form of a path, for messages.
CWideString PathToWideString(const std::filesystem::path& path);
