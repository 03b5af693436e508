/*
 * Holds the installed host behind a lock and hands out shared copies of it, so a host replaced
 * during a call lives until that call ends. Messages and questions do not touch the host; they go
 * to the message sink.
 */
#include "foundation/TextTableHost.h"

#include "foundation/IMessageSink.h"
#include "foundation/TextConversion.h"

#include <mutex>

namespace {

std::mutex g_hostLock;
std::shared_ptr<ITextTableHost> g_host;

} // namespace

void SetTextTableHost(std::shared_ptr<ITextTableHost> host)
{
    std::lock_guard lock(g_hostLock);
    g_host = std::move(host);
}

std::shared_ptr<ITextTableHost> GetTextTableHost()
{
    std::lock_guard lock(g_hostLock);
    return g_host;
}

std::filesystem::path GetTextTableFolder()
{
    // The lock is already released when the host runs, so it may use these functions itself.
    const auto host = GetTextTableHost();
    return host ? host->GetTranslateFolder() : std::filesystem::path();
}

void ShowTextTableMessage(const CWideString& text, const CWideString& caption, bool warning)
{
    GetMessageSink().Show({text, caption, warning ? kMessageBoxIconWarning : kMessageBoxOk});
}

bool AskTextTableQuestion(const CWideString& text, const CWideString& caption)
{
    const uint32_t style = kMessageBoxYesNo | kMessageBoxIconWarning | kMessageBoxDefaultButton2;
    // Any answer other than Yes counts as a refusal.
    return GetMessageSink().Show({text, caption, style}) == kMessageBoxIdYes;
}

CWideString PathToWideString(const std::filesystem::path& path)
{
    return CWideString(std::u16string_view(Utf8ToUtf16(path.string())));
}
