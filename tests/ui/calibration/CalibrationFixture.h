#pragma once
// The Sensor panel and the calibration dialogs against the test instrument on a pseudo-terminal (a fault
// table's on the serial line in memory): the polling clock's fake drives the engines' reading threads
// cycle by cycle, the prompt fake answers the boxes and the file and print prompts, and a modal dialog is
// acted on through ModalDialogDriver.

#include "support/SimOnPtyFixture.h"
#include "support/qt/ModalDialogDriver.h"

#include "controls/CListCtrlEx.h"
#include "controls/ControlIds.h"
#include "services/FakeHomePollClock.h"
#include "ui/calibration/CDlgMainCalibrate.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>

#include <functional>
#include <memory>

class CalibrationTest : public SimOnPtyTest
{
protected:
    // Serves the description, connects and makes the panel (not shown) with the engines' fake clock.
    void ConnectTo(const velsim::InstrumentDescription& desc)
    {
        if (OnMemoryLine()) {
            ASSERT_NO_FATAL_FAILURE(ServeOnMemoryLine(desc));
        } else {
            ASSERT_NO_FATAL_FAILURE(ServeOnPty(desc));
        }
        StoreDefaultOnPty();
        ConnectWithDefault();
        panel = std::make_unique<CDlgMainCalibrate>(facade, Settings());
        panel->SetEngineClock(&engineClock);
    }

    // The fault tables meet the instrument on the line in memory: their waits cost no real time.
    virtual bool OnMemoryLine() const { return false; }

    // The panel keeps its column widths in the settings, which go with the base's tear-down.
    void TearDown() override
    {
        panel.reset();
        SimOnPtyTest::TearDown();
    }

    // Lets the engine's thread run one more cycle and delivers what it posted.
    void NextCycle()
    {
        const size_t waits = engineClock.Waits().size();
        engineClock.ReleaseWait();
        ASSERT_TRUE(engineClock.WaitForWaits(waits + 1));
        Deliver();
    }
    void Cycles(int n)
    {
        for (int i = 0; i < n && !::testing::Test::HasFatalFailure(); ++i) {
            NextCycle();
        }
    }
    // The engine's first wait comes once its thread is set up; then what it posted is delivered.
    void WaitForEngine()
    {
        ASSERT_TRUE(engineClock.WaitForWaits(1));
        Deliver();
    }
    // The engine's wake comes through the event loop; what its handler posts (repaints) follows it.
    static void Deliver()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }

    bool SelectRow(int row)
    {
        if (!panel->RefreshSensorList()) {
            return false;
        }
        panel->List().SelectItem(row);
        return true;
    }

    // Chooses the entry of a page's list whose data is the code, as a user's pick does.
    static void Choose(QWidget* page, int listId, int32_t code)
    {
        auto* list = FindControl<QComboBox>(page, listId);
        list->setCurrentIndex(list->findData(code));
        emit list->activated(list->currentIndex());
    }

    QString LastBox() const { return BoxTexts().empty() ? QString() : BoxTexts().back(); }

    FakeHomePollClock engineClock{1700000000};
    std::unique_ptr<CDlgMainCalibrate> panel;
};
