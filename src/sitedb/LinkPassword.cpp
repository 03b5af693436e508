/*
 * Converts a password between CWideString and the UTF-8 text that the platform functions seal and
 * open. Empty text skips those functions in both directions, so an empty password is stored as
 * empty text and comes back empty.
 */
#include "sitedb/LinkPassword.h"

#include "platform/ProtectedText.h"
#include "sitedb/CArchive.h"

CWideString ProtectLinkPassword(const CWideString& password)
{
    if (password.IsEmpty()) {
        return CWideString(u"");
    }
    std::string stored;
    if (!platform::ProtectText(password.ToUtf8(), stored)) {
        throw CArchiveException(CArchiveException::Cause::NoProtection,
                                "the link password cannot be protected");
    }
    return CWideString::FromUtf8(stored);
}

CWideString UnprotectLinkPassword(const CWideString& stored)
{
    if (stored.IsEmpty()) {
        return CWideString(u"");
    }
    std::string plain;
    platform::UnprotectText(stored.ToUtf8(), plain);
    return CWideString::FromUtf8(plain);
}
