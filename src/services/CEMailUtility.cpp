/*
 * Turns one message into a series of xdg-email runs. SendMail first checks that the program and a
 * mail handler are there, then filters the address list through IsAcceptableAddress and starts one
 * process per remaining address with the vector that MailArguments builds. The runs follow one
 * another, and the calling thread blocks until each one ends or its wait runs out. The attachment
 * list is the state kept between calls; SendMail does not empty it, so the same files go with the
 * next message too.
 */
#include "services/CEMailUtility.h"

#include "foundation/IMessageSink.h"
#include "texts/ProgramTexts.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr const char* kProgram = "xdg-email";
constexpr const char16_t* kNoMailProgramText =
    u"No mail program took the message: the desktop has no program set for e-mail. Nothing was sent.";

void ShowMailBox(const QString& text)
{
    MessageBoxRequest request;
    request.text = CWideString(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                   static_cast<size_t>(text.size())));
    request.style = kMessageBoxOk;
    GetMessageSink().Show(request);
}

QString FindProgram()
{
    // Looked up afresh on each call, so a program installed meanwhile is found; empty when there
    // is none.
    return QStandardPaths::findExecutable(QString::fromLatin1(kProgram));
}

// Whether the desktop names a program for e-mail: xdg-email hands the message to the mailto: handler
// and ends with 0 even when there is none, so the message would be gone without a word. Without
// xdg-mime to ask (or when it does not answer) the handler is taken to be there.
bool DesktopHasMailProgram()
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty()) {
        return true;
    }
    QProcess process;
    process.setProgram(query);
    process.setArguments(
        {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted() || !process.waitForFinished(CEMailUtility::kWaitSeconds * 1000)) {
        // kill only asks for the end; the wait after it lets the process finish before its
        // QProcess is destroyed on return.
        process.kill();
        process.waitForFinished();
        return true;
    }
    // Only a normal exit with code 0 and blank output proves that no handler is set; a crash or
    // another code counts as no answer.
    return process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
           !process.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

int CEMailUtility::Logon()
{
    return FindProgram().isEmpty() ? 2 : 0;
}

bool CEMailUtility::IsAcceptableAddress(const QString& address)
{
    // "a@b" passes here, "a@b@c" does not; a leading "-" would be read by xdg-email as an option.
    if (address.isEmpty() || address.startsWith(u'-') ||
        address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive) || address.count(u'@') != 1) {
        return false;
    }
    // Blanks are refused, not trimmed: of "a@b; c@d" split at the semicolon, the second field
    // starts with a space and is dropped.
    for (const QChar c : address) {
        if (c.unicode() <= 32 || c.unicode() == 127 || c.category() == QChar::Other_Control || c.isSpace() ||
            QStringLiteral("?&#%,<>\"'").contains(c)) {
            return false;
        }
    }
    return true;
}

QStringList CEMailUtility::MailArguments(const QString& address, const QString& subject,
                                         const QString& body) const
{
    // Each value is an element of its own behind its option, so quotes and line breaks in it need
    // no escaping.
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject,
                          QStringLiteral("--body"), body};
    for (const QString& file : m_attachments) {
        arguments << QStringLiteral("--attach") << file;
    }
    if (!address.isEmpty()) {
        arguments << address;
    }
    return arguments;
}

bool CEMailUtility::SendMail(const QString& /*displayName*/, const QString& addresses, const QString& subject,
                             const QString& body)
{
    const QString program = FindProgram();
    if (program.isEmpty()) {
        ShowMailBox(QStringLiteral("Can't load xdg-email "));
        return false;
    }
    if (!DesktopHasMailProgram()) {
        ShowMailBox(QString::fromUtf16(ProgramText(kNoMailProgramText)));
        return false;
    }
    QStringList accepted;
    for (const QString& field : addresses.split(u';')) {
        if (IsAcceptableAddress(field)) {
            accepted << field;
        }
    }
    if (accepted.isEmpty()) {
        accepted << QString(); // one composer; the user fills in the address
    }
    for (const QString& address : accepted) {
        // On the heap because a run may outlast this call, and destroying a QProcess kills the
        // program it runs.
        auto* process = new QProcess;
        process->setProgram(program);
        process->setArguments(MailArguments(address, subject, body));
        process->setStandardInputFile(QProcess::nullDevice());
        process->start();
        if (!process->waitForStarted()) {
            delete process;
            ShowMailBox(QStringLiteral("Can't load xdg-email "));
            return false;
        }
        if (!process->waitForFinished(kWaitSeconds * 1000)) {
            // Still running: the composer is open; the process object goes when the program ends.
            if (QCoreApplication* app = QCoreApplication::instance()) {
                process->setParent(app);
                QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
            }
            continue;
        }
        // A crash leaves no meaningful exit code, so -1 stands for it and takes the failure path
        // below.
        const int exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        delete process;
        if (exitCode != 0) {
            ShowMailBox(
                QStringLiteral("Can't open the mail program (xdg-email exit code %1).").arg(exitCode));
            return false;
        }
    }
    return true;
}
