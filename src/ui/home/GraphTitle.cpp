#include "ui/home/GraphTitle.h"

namespace {

// Letters between two percent signs go upper case so that tokens match in any case; text outside the
// signs, and after a last lone sign, keeps its case.
QString UpperCaseTokens(const QString& title)
{
    QString text = title;
    bool insideToken = false;
    bool percentFollows = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%') {
            insideToken = (i > 0 && text[i - 1] == u'%') ? true : !insideToken;
            percentFollows = text.indexOf(u'%', i + 1) >= 0;
        } else if (insideToken && percentFollows) {
            text[i] = text[i].toUpper();
        }
    }
    return text;
}

} // namespace

QString ExpandGraphTitle(const QString& title, const GraphTitleValues& values)
{
    QString text = UpperCaseTokens(title);
    const std::pair<const char*, const QString&> tokens[] = {
        {"%SITENAME%", values.siteName},
        {"%SERIALNUM%", values.serialNumber},
        {"%DEVICETYPE%", values.deviceType},
        {"%LOGNAME%", values.logName},
        {"%CREATEDATETIME%", values.createDateTime},
        {"%CREATEDATE%", values.createDate},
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
