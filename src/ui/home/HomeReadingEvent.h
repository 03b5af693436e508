#pragma once
// One reading handed over from the polling thread, posted to its Home view on the view's thread: the
// event owns its copy, so a reading still queued for a view that is destroyed goes with the queue.

#include "controls/WindowMessages.h"
#include "sitedb/SensorReading_s.h"

#include <QEvent>

#include <memory>

class HomeReadingEvent : public QEvent
{
public:
    explicit HomeReadingEvent(std::unique_ptr<CSensorReadingForAnInstance> reading)
        : QEvent(static_cast<QEvent::Type>(WindowMessage::HomeViewReadings)), m_reading(std::move(reading))
    {
    }

    std::unique_ptr<CSensorReadingForAnInstance> TakeReading() { return std::move(m_reading); }

private:
    std::unique_ptr<CSensorReadingForAnInstance> m_reading;
};
