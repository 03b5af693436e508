#pragma once
// The messages of Qt's logging (qDebug, qWarning, ...) while the object lives, in place of the output.

#include <QString>
#include <QStringList>
#include <QtGlobal>

class RecordedQtMessages
{
public:
    RecordedQtMessages()
    {
        Messages().clear();
        m_previous = qInstallMessageHandler(&Record);
    }
    ~RecordedQtMessages() { qInstallMessageHandler(m_previous); }
    RecordedQtMessages(const RecordedQtMessages&) = delete;
    RecordedQtMessages& operator=(const RecordedQtMessages&) = delete;

    const QStringList& Get() const { return Messages(); }

private:
    static QStringList& Messages()
    {
        static QStringList messages;
        return messages;
    }
    static void Record(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        Messages() << message;
    }

    QtMessageHandler m_previous = nullptr;
};
