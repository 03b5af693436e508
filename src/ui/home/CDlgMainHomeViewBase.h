#pragma once
// The base of the three Home views (meter, graph, list): it owns the view's current reading and brings
// the polling thread's readings to the view on the user-interface thread, in posting order. A reading
// crosses to that thread through our own hand-over and is posted to the view there, so Qt's event queue
// (locked where the race checker cannot see) is only ever touched on the view's thread.

#include "controls/ThreadWake.h"
#include "sitedb/SensorReading_s.h"

#include <QWidget>

#include <memory>

class IHomeViewHost;

class CDlgMainHomeViewBase : public QWidget
{
    Q_OBJECT

public:
    CDlgMainHomeViewBase(IHomeViewHost& host, QWidget* parent = nullptr);
    ~CDlgMainHomeViewBase() override;

    // Any thread: posts a copy of the reading to this view. The view must outlive the call.
    void PostReading(const CSensorReadingForAnInstance& reading);
    // The posted copy becomes the current reading (the previous one goes) and is shown; 0.
    int OnNewReading(std::unique_ptr<CSensorReadingForAnInstance> reading);
    // 1 when the reading was shown, 0 when it had no records or could not be shown.
    virtual int ShowReading(CSensorReadingForAnInstance* reading) = 0;

    const CSensorReadingForAnInstance* GetCurrentReading() const { return m_currentReading.get(); }

protected:
    bool event(QEvent* event) override;
    IHomeViewHost& Host() const { return m_host; }
    // A reading shown directly (not posted) becomes the current one too.
    void SetCurrentReading(const CSensorReadingForAnInstance& reading);

private:
    IHomeViewHost& m_host;
    std::unique_ptr<CSensorReadingForAnInstance> m_currentReading;
    // Last: gone first, so a reading still handed over is dropped with the view.
    ThreadHandOver<std::unique_ptr<CSensorReadingForAnInstance>> m_readings;
};
