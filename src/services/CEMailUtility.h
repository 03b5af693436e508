#pragma once
// Sends a plain-text e-mail through the desktop's mail program: one composer per address of a
// ";"-separated list, opened by xdg-email with an argument vector (never a shell or a mailto: text),
// so subject, body and addresses reach it exactly as given. An address is refused unless it has one
// "@", no blank, control character or any of ?&#%,<>"' , does not start with "-" and is not a mailto:
// text; empty and refused fields are skipped, and a list with none left opens one composer without an
// address. Boxes go through the box seam. User-interface thread only.

#include "foundation/CWideString.h"

#include <QString>
#include <QStringList>

class CEMailUtility
{
public:
    // Seconds SendMail waits for each xdg-email run; one still running has opened the composer.
    static constexpr int kWaitSeconds = 10;

    CEMailUtility() = default;
    virtual ~CEMailUtility() = default;
    CEMailUtility(const CEMailUtility&) = delete;
    CEMailUtility& operator=(const CEMailUtility&) = delete;

    // 0 when xdg-email is on the PATH, else 2.
    int Logon();
    void Logoff() {}

    // One composer per address; each carries the subject, the body and the attachments. The display
    // name is not passed on (xdg-email takes addresses only). False after the box when xdg-email is
    // missing, when the desktop has no program for e-mail (xdg-mime names no mailto: handler; nothing
    // is run) or a run ends with an exit code other than 0 (the later addresses are not sent).
    bool SendMail(const QString& displayName, const QString& addresses, const QString& subject,
                  const QString& body);

    // Full paths of files attached to every message, in order.
    QStringList& Attachments() { return m_attachments; }

    static bool IsAcceptableAddress(const QString& address);
    // The argument vector of one xdg-email run (an empty address: none).
    QStringList MailArguments(const QString& address, const QString& subject, const QString& body) const;

private:
    QStringList m_attachments;
};
