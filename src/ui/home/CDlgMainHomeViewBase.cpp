/*
 * Carries a reading from PostReading to ShowReading in two hops. The hand-over passes a copy to
 * its callback, which wraps it in a HomeReadingEvent that event() later unpacks. OnNewReading
 * stores the reading before showing it, so the pointer a view receives stays valid until another
 * reading takes its place.
 */
#include "ui/home/CDlgMainHomeViewBase.h"

#include "ui/home/HomeReadingEvent.h"

#include <QCoreApplication>

CDlgMainHomeViewBase::CDlgMainHomeViewBase(IHomeViewHost& host, QWidget* parent)
    : QWidget(parent), m_host(host),
      m_readings([this](std::unique_ptr<CSensorReadingForAnInstance> reading) {
          QCoreApplication::postEvent(this, new HomeReadingEvent(std::move(reading)));
      })
{
}

CDlgMainHomeViewBase::~CDlgMainHomeViewBase() = default;

void CDlgMainHomeViewBase::PostReading(const CSensorReadingForAnInstance& reading)
{
    m_readings.Give(std::make_unique<CSensorReadingForAnInstance>(reading));
}

int CDlgMainHomeViewBase::OnNewReading(std::unique_ptr<CSensorReadingForAnInstance> reading)
{
    m_currentReading = std::move(reading);
    ShowReading(m_currentReading.get());
    return 0;
}

void CDlgMainHomeViewBase::SetCurrentReading(const CSensorReadingForAnInstance& reading)
{
    // When the caller passes the current reading itself, replacing it would free the object its
    // reference still points to.
    if (&reading == m_currentReading.get()) {
        return;
    }
    m_currentReading = std::make_unique<CSensorReadingForAnInstance>(reading);
}

bool CDlgMainHomeViewBase::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(WindowMessage::HomeViewReadings)) {
        OnNewReading(static_cast<HomeReadingEvent*>(event)->TakeReading());
        return true;
    }
    return QWidget::event(event);
}
