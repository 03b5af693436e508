#pragma once
// The properties of one log of the instrument's directory: site, name, type, start, scheduled stop and
// stop times, data points, size and status, each value after one blank. It shows the copy of the record
// it was given and does not talk to the instrument. The close button (2) and Escape close it.

#include "modbus/TWDirectoryRecord.h"

#include <QDialog>

class CDlgPopupLoggingSummary : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kSiteNameValue = 1843;
    static constexpr int kLogNameValue = 1846;
    static constexpr int kLogTypeValue = 1854;
    static constexpr int kStartTimeValue = 1962;
    static constexpr int kScheduledStopValue = 1924;
    static constexpr int kStopTimeValue = 1967;
    static constexpr int kDataPointsValue = 1678;
    static constexpr int kLogSizeValue = 1850;
    static constexpr int kStatusValue = 1852;

    CDlgPopupLoggingSummary(const TWDirectoryRecord_s& record, QWidget* parent = nullptr);

    // The shown text of a value control.
    QString ValueText(int valueId) const;

private:
    void FillValues();

    TWDirectoryRecord_s m_record;
};
