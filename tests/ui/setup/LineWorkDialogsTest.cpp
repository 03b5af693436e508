// The device search and reset-all progress dialogs: the bar, the end by itself, the cancel question
// and the worker joined before the dialog ends.
#include "support/SimOnPtyFixture.h"

#include "controls/ControlIds.h"
#include "services/CMVeskServices.h"
#include "sitedb/MessageTexts.h"
#include "support/RecordingMessageSink.h"
#include "support/ScopedLanguage.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/setup/CDlgResetAllDeviceCommSettings.h"
#include "ui/setup/CDlgSearchForDevice.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

TEST(LineWorkProgress, BarIsTheCountOverTheTotalPlusFiveHundredthsTruncated)
{
    struct Case
    {
        uint32_t count, total;
        int percent;
    };
    // The five hundredths are of a percent: 2 of 3 gives 66.67 + 0.05 = 66.72, cut to 66, where
    // rounding would give 67. 3 of 3 gives 100.05, cut to 100. A total of zero gives 0 whatever
    // the count, so 5 of 0 does not divide by zero.
    for (const Case& c : {Case{2, 3, 66}, Case{1, 3, 33}, Case{0, 0, 0}, Case{3, 3, 100}, Case{5, 0, 0}}) {
        EXPECT_EQ(CDeviceLineWorkDialog::ProgressPercent(c.count, c.total), c.percent) << c.count << "/" << c.total;
    }
}

// A services object whose serial-line jobs take as long as the test wants: a search waits for
// CancelSearch or for Release, and then returns the set result.
class HeldLineServices : public CMVeskServices
{
public:
    // The clock's wait function does nothing, so no pause of the line takes real time. The
    // discovery is passed on by reference and has to outlive this object.
    HeldLineServices(CSlaveIdDiscovery& discovery) : CMVeskServices(ModbusClock{{}, [](uint32_t) {}}, discovery) {}

    // The wait gives up the mutex while it sleeps, which lets CancelSearch and Release in from the
    // other thread. Address 42 is filled in whatever the result is, so a test can see that the
    // connection reaches the dialog even after a failure or a cancel.
    uint32_t SearchForDevice(uint16_t, CConnectionParams& found) override
    {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_cancelled || m_released; });
        found.deviceAddress = 42;
        return result;
    }
    // Fixed at 2 of 3, which the dialog turns into its text and a bar of 66. It takes no lock and
    // can be asked while the search is held.
    uint32_t GetSearchProgress(uint32_t& total, uint32_t& count) override
    {
        total = 3;
        count = 2;
        return 0;
    }
    // Only wakes the search; the search then returns the set result by itself, so a cancelled job
    // ends with a code the test has chosen.
    void CancelSearch() override
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_changed.notify_all();
    }
    // The flag stays set, so a Release made before the search starts lets that search, and later
    // ones, through without waiting.
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    bool Cancelled()
    {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }

    // Atomic because the test writes it on its own thread while the search reads it on the
    // dialog's worker.
    std::atomic<uint32_t> result{0};

private:
    // Guards the flags below. None of them is ever set back, so one object can hold a search only
    // until its first cancel or release; each test gets a new one from the fixture.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_cancelled = false;
    bool m_released = false;
};

// Gives each test a facade whose serial-line services are the held ones, a short tick and a
// recorder for message boxes. A test steers the worker through services and watches the dialog
// through a driver.
class LineWorkDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The interval is static and shared by all tick dialogs, so TearDown puts the default back
        // for the tests that follow.
        CWorkerTickDialog::SetTickInterval(20);
        m_previousPrompts = SetPromptSink(nullptr);
        // No is the answer to a box that a test has not prepared for, so an unexpected cancel
        // question does not cancel the search.
        boxes.emplace(kMessageBoxIdNo);
        ASSERT_EQ(facade.Initialize(), 0u);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the facade ends while the box recorder is still there, and the
        // earlier prompt sink returns only after the recorder is gone.
        facade.Uninitialize();
        boxes.reset();
        SetPromptSink(m_previousPrompts);
        CWorkerTickDialog::SetTickInterval(CWorkerTickDialog::kDefaultTickMs);
    }

    // Declared before the facade, so it is destroyed after the facade, whose services hold a
    // reference to it.
    CSlaveIdDiscovery discovery;
    // A borrowed pointer: the facade owns the object. It stands ahead of the facade so that its
    // null initializer cannot run after the factory has written it.
    HeldLineServices* services = nullptr;
    CMVesk facade{[this] {
        auto made = std::make_unique<HeldLineServices>(discovery);
        services = made.get();
        return made;
    }};
    std::optional<RecordingMessageSink> boxes;
    IPromptSink* m_previousPrompts = nullptr;
};

TEST_F(LineWorkDialogTest, ASearchThatFindsNothingEndsWithOkAndNoBox)
{
    services->result = CDlgSearchForDevice::kResultNotFound;
    CDlgSearchForDevice search(facade);
    QString progressText;
    int bar = -1;
    ModalDialogDriver<CDlgSearchForDevice> driver([&](CDlgSearchForDevice& dialog) {
        // The label is empty until a tick has brought the progress. The search is still held at
        // this point, so text and bar can be read before Release lets the dialog end.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.findChild<QLabel*>()->text().isEmpty(); }, 10000));
        progressText = FindControl<QLabel>(&dialog, CDeviceLineWorkDialog::kProgressText)->text();
        bar = FindControl<QProgressBar>(&dialog, CDeviceLineWorkDialog::kProgressBar)->value();
        services->Release();
    });
    // Nothing clicks a button here; the dialog accepts itself once the worker has returned.
    EXPECT_EQ(search.exec(), QDialog::Accepted);
    EXPECT_TRUE(driver.Acted());
    EXPECT_EQ(search.GetResultCode(), CDlgSearchForDevice::kResultNotFound);
    EXPECT_EQ(search.GetConnection().deviceAddress, 42);
    EXPECT_TRUE(boxes->Requests().empty());
    EXPECT_EQ(progressText, QStringLiteral("Processing 2 of 3 tries"));
    EXPECT_EQ(bar, 66);
    EXPECT_EQ(search.windowTitle(), QStringLiteral("Search In Progress"));
}

// A search that fails names its code in the language the program speaks.
TEST_F(LineWorkDialogTest, AFailedSearchsBoxReadsInTheLanguage)
{
    const std::pair<TestLanguage, const char*> cases[] = {
        {{0, u'.', "English"}, "An error occurred during search - error code: 81000006"},
        {{5, u',', "German"}, "Bei der Suche ist ein Fehler aufgetreten - Fehlercode: 81000006"},
        {{14, u',', "Russian"}, "При поиске произошла ошибка - код ошибки: 81000006"},
    };
    services->result = 0x81000006;
    // Released before the first dialog, and the flag stays set, so the searches of all three
    // languages end by themselves and need no driver.
    services->Release();
    for (const auto& [language, shown] : cases) {
        const ScopedLanguage scoped(language);
        // A new recorder for each language, so that the count of one box holds in every round. The
        // code is shown in hexadecimal without a prefix: 0x81000006 reads 81000006.
        boxes.emplace(kMessageBoxIdOk);
        CDlgSearchForDevice search(facade);
        search.exec();
        ASSERT_EQ(boxes->Requests().size(), 1u) << language.name;
        EXPECT_EQ(boxes->Requests()[0].text.ToUtf8(), std::string(shown)) << language.name;
    }
}

TEST_F(LineWorkDialogTest, NoToTheCancelQuestionRunsOnAndYesCancelsJoinsAndKeepsTheResult)
{
    // A failure code that is not kResultNotFound. Without the cancel it would bring up a box, so
    // the count of two boxes below shows that only the two questions were asked.
    services->result = 0x81010001;
    CDlgSearchForDevice search(facade);
    ModalDialogDriver<CDlgSearchForDevice> driver([&](CDlgSearchForDevice& dialog) {
        // The answers are used in order: the Escape key meets No and leaves the dialog and the
        // search running, and the reject() after it meets Yes. Both ways of closing thus lead to
        // the same question.
        boxes->QueueAnswers({kMessageBoxIdNo, kMessageBoxIdYes});
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(services->Cancelled());
        dialog.reject();
    });
    EXPECT_EQ(search.exec(), QDialog::Rejected);
    ASSERT_EQ(boxes->Requests().size(), 2u);
    EXPECT_EQ(boxes->Requests()[0].text, LoadMessageText(180));
    EXPECT_TRUE(services->Cancelled());
    // The worker has returned: its result is the dialog's, no box of the failure after a cancel.
    EXPECT_EQ(search.GetResultCode(), 0x81010001u);
    EXPECT_EQ(search.GetConnection().deviceAddress, 42);
}

// The reset writes each line setting after a line feed and a pause, and a receiver on RTU tells the
// frames apart only by those pauses: its instrument line keeps a short frame gap, and the channel
// waits a third of each pause (the facade of the other pty tests waits not at all, which runs every
// frame of the reset into one).
class ResetOnPtyTest : public SimOnPtyTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first and, in TearDown, goes down last, so this facade lives
        // wholly within it.
        SimOnPtyTest::SetUp();
        ASSERT_EQ(pausingFacade.Initialize(), 0u);
    }
    void TearDown() override
    {
        pausingFacade.Uninitialize();
        SimOnPtyTest::TearDown();
    }

    // The third is a whole-number division: a pause of 100 ms becomes 33 ms, and one below 3 ms
    // becomes none.
    CMVesk pausingFacade{[this] {
        return std::make_unique<CMVeskServices>(
            ModbusClock{{}, [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms / 3)); }},
            discovery);
    }};
};

TEST_F(ResetOnPtyTest, ASuccessfulResetShowsTheFactoryDefaultsBoxAndTheInstrumentTakesThem)
{
    CWorkerTickDialog::SetTickInterval(20);
    velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(1);
    // Address 7 and settings 0x0013 both differ from the 1 and 0x0012 checked at the end, so those
    // checks cannot pass on values the instrument already had.
    desc.device.address = 7;
    desc.device.serialSettings = 0x0013;
    std::string error;
    ASSERT_TRUE(host.Install(desc, error)) << error;
    velsim::ServerOptions options;
    options.line = velsim::ServerOptions::Line::Pty;
    options.framing = velsim::Framing::Rtu;
    options.frameGapMs = 5;
    ASSERT_TRUE(server.Start(options, error)) << error;
    // The path comes from the started server, so this follows Start. The port then takes the first
    // extra number, which the dialog is given below.
    platform::SetExtraSerialPortPaths({server.PtyPath()});

    CDlgResetAllDeviceCommSettings reset(pausingFacade);
    reset.SetPortNumber(platform::kFirstExtraSerialPort);
    EXPECT_EQ(reset.exec(), QDialog::Accepted);
    // Put back before the checks, since a failing ASSERT leaves the test at once and would keep
    // the short tick for later tests.
    CWorkerTickDialog::SetTickInterval(CWorkerTickDialog::kDefaultTickMs);
    // Failure codes such as 0x81000006 have the top bit set and are negative as signed numbers, so
    // zero or above means success without asking for one exact code.
    EXPECT_GE(static_cast<int32_t>(reset.GetResultCode()), 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], QStringLiteral("All device communications settings have now been reset to the Tarnix "
                                            "factory defaults of 19200,8,E,1,RTU at device address 1."));
    EXPECT_EQ(host.With([](velsim::Instrument& i) { return i.Address(); }), 1);
    EXPECT_EQ(host.With([](velsim::Instrument& i) { return i.Bank().Get(49201); }), 0x0012);
}

} // namespace
