// The set-up dialogs wait on the line under the long-wait notice that names what they do: the notice is
// read while the instrument holds back its answer to the dialog's first request, so the user-interface
// thread is in that wait.
#include "ProbeSetupFixture.h"

#include "controls/LongWait.h"
#include "support/ScopedLanguage.h"
#include "support/SimFaults.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/setup/CDlgPopupDeviceCommunicationSettings.h"
#include "ui/setup/CDlgPopupSensorAdditional.h"
#include "ui/setup/CDlgPopupSensorSetup_TDS.h"
#include "ui/setup/CDlgPopupSetupAlarmConfiguration.h"
#include "ui/setup/CDlgPopupSetupAnalog.h"
#include "ui/setup/CDlgPopupSetupSDI12.h"
#include "ui/setup/CDlgPopup_SensorSetup_Zephal.h"
#include "ui/setup/CDlgWizardTdsSetupBase.h"

#include <QLineEdit>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Every case here measures the same way: Serve connects the instrument, the act runs on the test's
// own thread, which is the user-interface thread, and a second thread reads the notice while the
// act is blocked. The notice methods return plain text, so a case is a lambda and the string
// expected from it.
class LineWaitNoticeTest : public ProbeSetupTest
{
protected:
    // Made of fatal assertions, which only return from this method, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test when the line is not up.
    void Serve(uint16_t typeId)
    {
        ASSERT_NO_FATAL_FAILURE(ServeOnPtyWith(Instrument(typeId)));
        // Only the dialog asks the line: a heartbeat reading would be the request the watcher meets.
        facade.EnableHeartbeatPolling(false);
        // Polling is switched off before this wait; in the other order a new heartbeat could start
        // between the two and use up the delayed answer.
        ASSERT_TRUE(facade.WaitForLineAfterHeartbeat());
    }
    // The notice while the act's first request waits for its (held back) answer; empty when none showed.
    QString NoticeWhileTheLineIsAsked(const std::function<void()>& act)
    {
        // With times=1 only one answer is held back, so later requests of the same act run at
        // normal speed. The frame count is taken before the act starts: if it is 7 here, the
        // watcher waits for 8, which is the act's first request.
        AddFaultFromNow(host, "delay:200,times=1");
        const uint64_t frames = host.Frames();
        // This text stays when no frame comes within ten seconds, so a failed comparison tells an
        // act that asked nothing from one that asked without a notice, which gives an empty
        // string.
        QString seen = QStringLiteral("(no request)");
        // The thread running the act is blocked in the line's wait, so the reading needs a thread
        // of its own. It writes seen without a lock, which is sound only because seen is read
        // after the join.
        std::thread watcher([&] {
            if (host.WaitForFrames(frames + 1, std::chrono::seconds(10))) {
                seen = LongWait::ShownOperation();
            }
        });
        act();
        watcher.join();
        // Cleared after the join, so the delay lasts until the watcher has read. An act that sent
        // nothing leaves the rule unused, and it would otherwise hold back an answer in the next
        // case.
        host.Faults().Clear();
        return seen;
    }
    // The notice of a modal dialog's button once it shows (made with the facade alone).
    template <class Dialog> QString NoticeOfOk(int button)
    {
        // Whatever the dialog reads while it is made or opened happens before the delay is added,
        // since the driver acts only once the dialog shows. The delayed answer therefore belongs
        // to the button's request.
        Dialog dialog(facade);
        QString seen = QStringLiteral("(not shown)");
        ModalDialogDriver<Dialog> driver([&](Dialog& shown) {
            seen = NoticeWhileTheLineIsAsked([&] { FindControl<QAbstractButton>(&shown, button)->click(); });
            // A dialog that stays open after the click would keep exec() from returning, so it is
            // rejected here and the case ends with a comparison instead of a hang.
            if (shown.isVisible()) {
                shown.reject();
            }
        });
        dialog.exec();
        return seen;
    }
    // The notice of a modal dialog's reads before it shows; the dialog is closed once it shows.
    template <class Dialog> QString NoticeOfOpening(const std::function<std::unique_ptr<Dialog>()>& make)
    {
        std::unique_ptr<Dialog> dialog;
        return NoticeWhileTheLineIsAsked([&] {
            // Making and running the dialog both lie inside the measured act, so its first request
            // is caught whether the constructor or exec() sends it. The driver is set up before
            // exec(), which does not return until the dialog closes.
            dialog = make();
            ModalDialogDriver<Dialog> driver([](Dialog& shown) { shown.reject(); });
            dialog->exec();
        });
    }
};

TEST_F(LineWaitNoticeTest, EachDialogNamesItsWaitOnTheLine)
{
    struct Case
    {
        const char* name;
        uint16_t typeId;
        std::function<QString()> notice;
        const char* expected;
    };
    // The lambdas run in the loop below, after Serve has connected the type named beside them, so
    // the dialogs they make find a connected facade.
    const Case cases[] = {
        {"communication settings after Yes", 1,
         [this] {
             CDlgPopupDeviceCommunicationSettings dialog(facade, Settings());
             FindControl<QLineEdit>(&dialog, CDlgPopupDeviceCommunicationSettings::kEomEdit)->setText("2000");
             // The question is asked inside OnOK, so its answer has to be in place before the
             // call. The dialog itself is never shown; OnOK is called on it directly.
             boxes->SetAnswer(kMessageBoxIdYes);
             return NoticeWhileTheLineIsAsked([&] { dialog.OnOK(); });
         },
         "Writing the communication settings to the instrument..."},
        {"4-20 mA set-up opening", 1,
         [this] {
             return NoticeOfOpening<CDlgPopupSetupAnalog>(
                 [this] { return std::make_unique<CDlgPopupSetupAnalog>(facade); });
         },
         "Reading the analog output settings..."},
        {"SDI-12 set-up opening", 1,
         [this] {
             return NoticeOfOpening<CDlgPopupSetupSDI12>(
                 [this] { return std::make_unique<CDlgPopupSetupSDI12>(facade); });
         },
         "Reading the SDI-12 settings..."},
        {"TDS set-up opening", 5,
         [this] { return NoticeWhileTheLineIsAsked([&] { CDlgWizardTdsSetupBase wizard(facade); }); },
         "Reading the TDS factor..."},
        {"TDS set-up Finish", 5,
         [this] {
             // Made outside the measured act, because the constructor sends the read that the case
             // above catches; inside, that read would take the delayed answer and the notice would
             // be the reading one.
             CDlgWizardTdsSetupBase wizard(facade);
             QString seen;
             ModalDialogDriver<CDlgWizardTdsSetupBase> driver([&](CDlgWizardTdsSetupBase& shown) {
                 seen = NoticeWhileTheLineIsAsked([&] {
                     FindControl<QAbstractButton>(&shown, CDlgWizardTdsSetupBase::kFinishButton)->click();
                 });
             });
             wizard.exec();
             return seen;
         },
         "Writing the TDS factor..."},
        {"alarm set-up opening", 1,
         [this] {
             return NoticeOfOpening<CDlgPopupSetupAlarmConfiguration>(
                 [this] { return std::make_unique<CDlgPopupSetupAlarmConfiguration>(facade); });
         },
         "Reading the alarm settings..."},
        {"alarm set-up OK", 1, [this] { return NoticeOfOk<CDlgPopupSetupAlarmConfiguration>(kIdOk); },
         "Writing the alarm settings..."},
        {"optical DO probe set-up opening", 12,
         [this] {
             return NoticeOfOpening<CDlgPopup_SensorSetup_Zephal>(
                 [this] { return std::make_unique<CDlgPopup_SensorSetup_Zephal>(facade); });
         },
         "Reading the probe's default values..."},
        {"optical DO probe set-up OK", 12, [this] { return NoticeOfOk<CDlgPopup_SensorSetup_Zephal>(kIdOk); },
         "Writing the probe's default values..."},
        {"additional settings opening", 12,
         [this] {
             return NoticeWhileTheLineIsAsked([&] {
                 CDlgPopupSensorAdditional dialog(facade);
                 // The reads are made by this call, so the opening is measured without running the
                 // dialog. 42 is the sensor type that the oxygen tests call kOxygenSensor.
                 dialog.LoadFromDevice(facade.GetDevice(), 42);
             });
         },
         "Reading the sensor's additional settings..."},
        {"additional settings OK", 12,
         [this] {
             CDlgPopupSensorAdditional dialog(facade);
             // Loaded before the delay is added, so that the held back answer is that of the write
             // which OK starts.
             dialog.LoadFromDevice(facade.GetDevice(), 42);
             QString seen;
             ModalDialogDriver<CDlgPopupSensorAdditional> driver([&](CDlgPopupSensorAdditional& shown) {
                 seen =
                     NoticeWhileTheLineIsAsked([&] { FindControl<QAbstractButton>(&shown, kIdOk)->click(); });
             });
             dialog.exec();
             return seen;
         },
         "Writing the sensor's additional settings..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Serve(c.typeId));
        EXPECT_EQ(c.notice(), QString::fromLatin1(c.expected));
        // The notice must also go away: once the act is over, no operation may be left showing.
        EXPECT_TRUE(LongWait::ShownOperation().isEmpty());
        // The next case serves another instrument type through the same fixture members, so this
        // one's connection, server and panel are given up first. The facade leaves the line before
        // the server behind it stops.
        facade.Disconnect();
        server.Stop();
        panel.reset();
    }
}

// The notice speaks the user's language.
TEST_F(LineWaitNoticeTest, TheNoticeOfTheCommunicationSettingsIsInTheLanguage)
{
    ASSERT_NO_FATAL_FAILURE(Serve(1));
    // Set before the dialog is made and the notice is asked for, and declared ahead of the dialog,
    // so the language outlives it.
    const ScopedLanguage german(kTestLanguages[2]);
    CDlgPopupDeviceCommunicationSettings dialog(facade, Settings());
    FindControl<QLineEdit>(&dialog, CDlgPopupDeviceCommunicationSettings::kEomEdit)->setText("2000");
    boxes->SetAnswer(kMessageBoxIdYes);
    EXPECT_EQ(NoticeWhileTheLineIsAsked([&] { dialog.OnOK(); }),
              QStringLiteral("Die Kommunikationseinstellungen werden in das Gerät geschrieben..."));
}

} // namespace
