#include "ui/home/GraphTitle.h"

QString ExpandGraphTitle(const QString& title, const GraphTitleValues& values)
{
    // Everything between a "%" and the next one goes to upper case, so that the tokens below match.
    QString text = title;
    for (qsizetype open = text.indexOf('%'); open >= 0;) {
        const qsizetype close = text.indexOf('%', open + 1);
        if (close < 0) {
            break;
        }
        text.replace(open + 1, close - open - 1, text.mid(open + 1, close - open - 1).toUpper());
        open = text.indexOf('%', close + 1);
    }
    const std::pair<const char*, const QString&> tokens[] = {
        {"%SITENAME%", values.siteName},           {"%SERIALNUM%", values.serialNumber},
        {"%DEVICETYPE%", values.deviceType},       {"%LOGNAME%", values.logName},
        {"%CREATEDATETIME%", values.createDateTime}, {"%CREATEDATE%", values.createDate},
        {"%LOGTYPE%", values.logType},
    };
    for (const auto& [token, value] : tokens) {
        text.replace(QLatin1String(token), value);
    }
    return text;
}

QString GraphTitleSerialNumber(uint32_t serialNumber)
{
    return QString::asprintf("%06u", serialNumber > 999999 ? 0u : serialNumber);
}
