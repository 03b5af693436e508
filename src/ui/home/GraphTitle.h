#pragma once
// The title of a graph with its tokens ("%SiteName%", "%SerialNum%" ...) replaced. Tokens match in any
// letter case; a token without a value becomes empty.

#include <QString>

struct GraphTitleValues
{
    QString siteName;
    QString serialNumber;
    QString deviceType;
    QString logName;
    QString createDate;
    QString createDateTime;
    QString logType;
};

QString ExpandGraphTitle(const QString& title, const GraphTitleValues& values);
// The serial number as a title shows it: six digits, 0 above 999999.
QString GraphTitleSerialNumber(uint32_t serialNumber);
