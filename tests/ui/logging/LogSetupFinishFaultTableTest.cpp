// Finish of the log set-up wizard over a line that fails at each transaction of its sequence: the one box
// says what the instrument holds, as the test instrument shows it afterwards, or that its set-up is
// unknown; never something it does not hold. A lost line keeps the entries for the next wizard.

#include "LevelModeRadios.h"
#include "LogWizardFixture.h"

#include "modbus/ModbusCommSettings.h"
#include "services/StoreFiles.h"
#include "services/StoreResultCodes.h"
#include "sitedb/MessageTexts.h"
#include "foundation/CRegistryKey.h"
#include "support/SimFaults.h"
#include "texts/ProgramTexts.h"
#include "ui/logging/CDlgWizardLogSetupLevelReference.h"
#include "ui/logging/CDlgWizardLogSetupMeasurementMode.h"
#include "ui/logging/CDlgWizardLogSetupSpecificGravityMode.h"
#include "ui/logging/LoggingCommandStates.h"

#include <QApplication>
#include <QLabel>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace log_setup_finish_fault_table_test {

using namespace log_wizard;

constexpr int kPressure = 1;
constexpr int kDepth = 3;
constexpr uint16_t kLevelModeRegister = 40056;
constexpr uint16_t kReferenceRegister = 40104;
constexpr uint16_t kSiteNameRegister = 49051;
constexpr uint16_t kDepthToWater = 4;
constexpr uint16_t kDeletedState = 15;
// The site of a freshly installed instrument.
const QString kInstalledSite = QStringLiteral("Test site");

// The communication settings of the table: short time-outs, one attempt, no pause between messages. The
// settings keep the last value read process-wide, so the defaults go back after each test.
struct CommSetting
{
    const char16_t* name;
    uint32_t shortValue;
    uint32_t defaultValue;
};
constexpr CommSetting kCommSettings[] = {
    {u"Read Register TO", 30, 500},         {u"Write Register TO", 30, 500},
    {u"File Write Cfg Cmd TO", 40, 10000},  {u"File Write Cfg Commit TO", 40, 90000},
    {u"File Write Cmd TO", 40, 2000},       {u"File Write Blk TO", 40, 3000},
    {u"File Read Cmd TO", 40, 2000},        {u"File Read Blk TO", 40, 2000},
    {u"File Delete Cmd TO", 40, 90000},     {u"InterMsgDelay TO", 0, 30},
    {u"BusyResponseDelay", 5, 100},         {u"BusyRetryLimit", 2, 60},
};

// What the instrument holds, read from the test instrument itself.
struct Held
{
    QString site;
    bool logPresent = false;
    uint16_t logState = 0;
    uint16_t mode = 0;
    float reference = 0.0f;
};

class LogSetupFinishFaultTable : public LogWizardTest
{
protected:
    void SetUp() override
    {
        LogWizardTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        for (const CommSetting& s : kCommSettings) {
            SetCommSetting(s.name, s.shortValue);
        }
        ReadCommSettings();
    }
    void TearDown() override
    {
        LogWizardTest::TearDown();
        for (const CommSetting& s : kCommSettings) {
            SetCommSetting(s.name, s.defaultValue);
        }
        ReadCommSettings();
    }
    static void SetCommSetting(const char16_t* name, uint32_t value)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), ERROR_SUCCESS);
        ASSERT_EQ(key.SetDWORDValue(name, value), ERROR_SUCCESS);
    }
    static void ReadCommSettings()
    {
        GetReadRegisterTO();
        GetWriteRegisterTO();
        GetFileWriteCfgCmdTO();
        GetFileWriteCfgCommitTO();
        GetFileWriteCmdTO();
        GetFileWriteBlkTO();
        GetFileReadCmdTO();
        GetFileReadBlkTO();
        GetFileDeleteCmdTO();
        GetInterMsgDelayTO();
        GetBusyResponseDelay();
        GetBusyRetryLimit();
    }

    // A fresh instrument (level mode 3, reference 0, its own site) on a new connection of one attempt a
    // request; the heartbeat is stopped, so that every transaction is the wizard's.
    void Reinstall()
    {
        services.Disconnect();
        velsim::InstrumentDescription desc = Instrument({});
        std::string error;
        ASSERT_TRUE(host.Install(desc, error)) << error;
        host.With([](velsim::Instrument& i) {
            i.Bank().Set(kLevelModeRegister, 3);
            i.Sensors().SetLevelParameterId(1, 3);
            i.Bank().SetF32(kReferenceRegister, 0.0f);
        });
        if (!serverStarted) {
            ASSERT_TRUE(server.Start({}, error)) << error;
            serverStarted = true;
        }
        CConnectionParams c;
        c.connectionMethod = kConnectionTcpIp;
        c.ipAddress = u"127.0.0.1";
        c.ipPort = server.Port();
        c.transmissionModeIndex = 2;
        c.deviceAddress = 1;
        c.retryCount = 0;
        ASSERT_EQ(services.Connect(c), 0u);
        services.StopHeartbeat();
        if (!panel) {
            MakePanel();
        }
        // Each Finish starts from the same entries.
        std::filesystem::path folder;
        ASSERT_EQ(GetAppDataFolder(folder), kStoreOk);
        std::filesystem::remove(folder / "LgCfgWizard.dat");
        std::filesystem::remove(folder / "LevelCfgWizard.dat");
    }

    // A Linear log of pressure and depth to water with a new reference of 1.5 at "Well field",
    // walked to the summary.
    static void WalkToSummary(CDlgWizardLogSetupBase& w)
    {
        WalkToSampling(w, 1, {kPressure, kDepth});
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepStartStop);
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepMeasurementMode);
        SetChecked(*w.PageOfStep(kStepMeasurementMode), LevelModeRadio(kDepthToWater), true);
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepLevelReference);
        QWidget& reference = *w.PageOfStep(kStepLevelReference);
        SetChecked(reference, CDlgWizardLogSetupLevelReference::kNewReferenceRadio, true);
        SetText(reference, CDlgWizardLogSetupLevelReference::kNewReferenceEdit, "1.5");
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepSpecificGravity);
        SetChecked(*w.PageOfStep(kStepSpecificGravity), CDlgWizardLogSetupSpecificGravityMode::kWaterTypeRadios[0],
                   true);
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepSummary);
    }

    Held ReadInstrument()
    {
        return host.With([](velsim::Instrument& i) {
            Held held;
            held.site = QString::fromStdU16String(i.Bank().GetText(kSiteNameRegister, 32));
            for (const velsim::SimLog& log : i.Logs().Logs()) {
                if (log.status != kDeletedState) {
                    held.logPresent = true;
                    held.logState = log.status;
                }
            }
            held.mode = i.Bank().Get(kLevelModeRegister);
            held.reference = i.Bank().GetF32(kReferenceRegister);
            return held;
        });
    }

    // What a Finish with the fault gave: its boxes, the instrument afterwards, whether the wizard stayed.
    struct Run
    {
        std::vector<QString> boxes;
        Held held;
        bool stayedOpen = false;
        uint64_t transactions = 0;
    };
    // Walks a wizard to the summary on a fresh instrument and finishes it there without a fault; the
    // configuration the walk made.
    CLogConfigurationData_s WalkAndFinish(Run& run)
    {
        CLogConfigurationData_s walked;
        Reinstall();
        RunWizard([&](CDlgWizardLogSetupBase& w) {
            ASSERT_NO_FATAL_FAILURE(WalkToSummary(w));
            walked = w.Configuration();
            const uint64_t start = host.Faults().Transactions();
            w.OnFinish();
            run.transactions = host.Faults().Transactions() - start;
            run.held = ReadInstrument();
            run.stayedOpen = w.isVisible();
        });
        run.boxes = BoxTexts();
        return walked;
    }
    // Finish of the walked configuration on a fresh instrument with the fault (in the fault plan's
    // syntax) from that transaction of Finish on.
    Run FinishWith(const CLogConfigurationData_s& walked, const std::string& fault, uint64_t from)
    {
        Run run;
        auto t0 = std::chrono::steady_clock::now();
        auto ms = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count(); };
        Reinstall();
        std::cerr << "TIMING " << from << " reinstall " << ms();
        const size_t boxesBefore = prompts.Boxes().size();
        CDlgWizardLogSetupBase finishing(services, settings, CDlgWizardLogSetupBase::kNewLog, panel.get());
        finishing.Configuration() = walked;
        bool closed = false;
        QObject::connect(&finishing, &QDialog::finished, [&closed] { closed = true; });
        velsim::FaultRule rule;
        std::string error;
        EXPECT_TRUE(velsim::FaultPlan::Parse(fault, rule, error)) << error;
        const uint64_t start = host.Faults().Transactions();
        rule.from = start + from;
        host.Faults().Add(rule);
        finishing.OnFinish();
        std::cerr << " finish " << ms() << "\n";
        host.Faults().Clear();
        run.transactions = host.Faults().Transactions() - start;
        run.held = ReadInstrument();
        run.stayedOpen = !closed;
        const std::vector<QString> texts = BoxTexts();
        run.boxes.assign(texts.begin() + static_cast<std::ptrdiff_t>(boxesBefore), texts.end());
        return run;
    }

    static QString Program(const char16_t* english) { return QString::fromUtf16(ProgramText(english)); }
    static QString System(uint32_t id) { return QString::fromUtf16(GetSystemString(id)); }

    // Every statement the box makes about the instrument against what it holds.
    static void ExpectTheTruth(const QString& box, const Held& held, bool lineAnswers)
    {
        const QString unknown = Program(u"What the instrument now holds could not be read back: its set-up is "
                                        u"unknown. Run the set-up again.");
        for (const char* falseClaim : {"Nothing was written", "holds the new site", "site is as it was",
                                       "The log was not written", "The log was written"}) {
            EXPECT_FALSE(box.contains(falseClaim)) << falseClaim;
        }
        if (!box.contains(unknown) && !box.contains(Program(u"The instrument now holds:"))) {
            // A failure before the first write (the new log's number not read): the instrument is as it was.
            EXPECT_EQ(held.site, kInstalledSite);
            EXPECT_FALSE(held.logPresent);
            EXPECT_EQ(held.mode, 3);
            return;
        }
        if (box.contains(unknown)) {
            EXPECT_FALSE(lineAnswers) << "the line answers: the read-back tells what the instrument holds";
            EXPECT_FALSE(box.contains(Program(u"The instrument now holds:")));
            return;
        }
        ASSERT_TRUE(box.contains(Program(u"The instrument now holds:")));
        EXPECT_TRUE(box.contains(System(10059) + ":\t" + held.site + "\n")) << held.site.toStdString();
        if (held.logPresent) {
            EXPECT_TRUE(box.contains(System(10074) + ":\tWell7 (" + GetLogStatusText(held.logState).text + ")"))
                << held.logState;
        } else {
            EXPECT_TRUE(box.contains(Program(u"The log is not on the instrument.")));
        }
        EXPECT_TRUE(box.contains(System(10170) + ":\t" + ToQString(LevelOutputNameText(held.mode))))
            << held.mode;
        if (held.mode != 3) {
            EXPECT_TRUE(box.contains(System(10184) + ":\t" + QString::number(held.reference) + " ("))
                << held.reference;
        } else {
            EXPECT_FALSE(box.contains(System(10184)));
        }
    }
};

// The faults of the table, each from the n-th transaction of Finish on; "once" limits it to the one
// attempt of that transaction, after which the line answers again.
struct FaultCase
{
    const char* name;
    const char* fault;
    bool lineGoes; // the connection closes
    bool lineAnswersAfter;
};
const FaultCase kFaultCases[] = {
    {"Silence", "silence", false, false},
    {"SilenceOnce", "silence,times=1", false, true},
    {"Delay", "delay:120", false, false},
    {"DelayOnce", "delay:120,times=1", false, true},
    {"Drop", "drop:3", true, false},
    {"BadCrc", "badcrc", false, false},
    {"BadCrcOnce", "badcrc,times=1", false, true},
    {"Busy", "busy", false, false},
    {"Exception", "exception:4", false, false},
    {"ExceptionOnce", "exception:4,times=1", false, true},
};

class LogSetupFinishFaults : public LogSetupFinishFaultTable, public testing::WithParamInterface<FaultCase>
{
};

TEST_P(LogSetupFinishFaults, EveryBoxSaysWhatTheInstrumentHoldsOrThatItIsUnknown)
{
    const FaultCase& c = GetParam();
    Run clean;
    const CLogConfigurationData_s walked = WalkAndFinish(clean);
    ASSERT_TRUE(clean.boxes.empty()) << clean.boxes.front().toStdString();
    ASSERT_TRUE(clean.held.logPresent);
    ASSERT_EQ(clean.held.site, "Well field");
    ASSERT_EQ(clean.held.mode, kDepthToWater);
    ASSERT_GT(clean.transactions, 10u);
    int boxes = 0;
    for (uint64_t n = 0; n < clean.transactions; ++n) {
        SCOPED_TRACE(std::string(c.fault) + " from transaction " + std::to_string(n));
        const Run run = FinishWith(walked, c.fault, n);
        if (run.boxes.empty()) {
            // Finish went through: the instrument holds the set-up.
            EXPECT_TRUE(run.held.logPresent);
            EXPECT_EQ(run.held.site, "Well field");
            EXPECT_EQ(run.held.mode, kDepthToWater);
            continue;
        }
        ++boxes;
        std::string all;
        for (const QString& box : run.boxes) {
            all += box.toStdString() + "\n--\n";
        }
        SCOPED_TRACE(all);
        ASSERT_EQ(run.boxes.size(), 1u);
        ExpectTheTruth(run.boxes[0], run.held, c.lineAnswersAfter);
        if (run.boxes[0].contains(Program(u"The instrument now holds:"))) {
            EXPECT_TRUE(run.stayedOpen) << "the line answers";
        }
        if (c.lineGoes) {
            EXPECT_FALSE(run.stayedOpen);
        }
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_GT(boxes, 0);
}

INSTANTIATE_TEST_SUITE_P(EachFault, LogSetupFinishFaults, testing::ValuesIn(kFaultCases),
                         [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

} // namespace log_setup_finish_fault_table_test
