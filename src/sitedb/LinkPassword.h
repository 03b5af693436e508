#pragma once
// The telemetry-link password as stored files and settings keep it: sealed for the current user
// (platform/ProtectedText.h), never in the clear.

#include "foundation/CWideString.h"

// The stored text of a password: empty for an empty password, else the sealed form. Throws
// CArchiveException (NoProtection) when the password cannot be sealed: it is never written plain.
CWideString ProtectLinkPassword(const CWideString& password);
// The password of a stored text: a value sealed with our key opens; one sealed with another key (a
// file of another user) gives an empty password; any other text is a plain password of older files.
CWideString UnprotectLinkPassword(const CWideString& stored);
