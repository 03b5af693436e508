// Finish of the log set-up wizard over a line that fails at each transaction of its sequence: the one box
// says what the instrument holds, as the test instrument shows it afterwards, or that its set-up is
// unknown; never something it does not hold. A lost line keeps the entries for the next wizard.

#include "LevelModeRadios.h"
#include "LogWizardFixture.h"

#include "controls/LongWait.h"
#include "foundation/CRegistryKey.h"
#include "foundation/DecimalSign.h"
#include "modbus/ModbusCommSettings.h"
#include "services/StoreFiles.h"
#include "services/StoreResultCodes.h"
#include "sitedb/MessageTexts.h"
#include "support/SimFaults.h"
#include "texts/ProgramTexts.h"
#include "transport/SerialTimingSetting.h"
#include "ui/logging/CDlgWizardLogSetupLevelReference.h"
#include "ui/logging/CDlgWizardLogSetupMeasurementMode.h"
#include "ui/logging/CDlgWizardLogSetupSpecificGravityMode.h"
#include "ui/logging/LoggingCommandStates.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest-spi.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

namespace log_setup_finish_fault_table_test {

using namespace log_wizard;

constexpr int kPressure = 1;
constexpr int kDepth = 3;
constexpr uint16_t kLevelModeRegister = 40056;
constexpr uint16_t kGravityRegister = 40100;
constexpr uint16_t kReferenceRegister = 40104;
constexpr uint16_t kSiteNameRegister = 49051;
constexpr uint16_t kDepthOfProbe = 3;
constexpr uint16_t kDepthToWater = 4;
constexpr uint16_t kGaugeHeight = 7;
constexpr uint16_t kDeletedState = 15;
// The language index of German in the text tables.
constexpr int kGermanIndex = 5;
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
    {u"Read Register TO", 20, 500},
    {u"Write Register TO", 20, 500},
    {u"File Write Cfg Cmd TO", 25, 10000},
    {u"File Write Cfg Commit TO", 25, 90000},
    {u"File Write Cmd TO", 25, 2000},
    {u"File Write Blk TO", 25, 3000},
    {u"File Read Cmd TO", 25, 2000},
    {u"File Read Blk TO", 25, 2000},
    {u"File Delete Cmd TO", 25, 90000},
    {u"InterMsgDelay TO", 0, 30},
    {u"BusyResponseDelay", 5, 100},
    {u"BusyRetryLimit", 2, 60},
    {u"Retry Count", 0, 3},
    // The serial line's wait for an answer's first byte: no longer than the time-outs.
    {u"RTUInterCharacter TO", 5, TWTools::kDefaultRtuInterCharacterTimeoutMs},
};

// What the instrument holds, read from the test instrument itself.
struct Held
{
    QString site;
    bool logPresent = false;
    uint16_t logState = 0;
    uint16_t mode = 0;
    float reference = 0.0f;
    float gravity = 0.0f;
};

// The level output the instrument holds before Finish (its register holds the output's parameter) and
// the output the log's Finish writes, with the reference typed for it (none for an output without one).
struct LevelSetups
{
    const char* name;
    uint16_t heldMode;
    float heldReference;
    uint16_t writtenMode;
    const char* typedReference;
};
constexpr LevelSetups kDepthToWaterOverDepth = {"DepthToWaterOverDepth", kDepthOfProbe, 0.0f, kDepthToWater,
                                                "1.5"};

// The faults of the table, each from the n-th transaction of Finish on; "once" limits it to the one
// attempt of that transaction, after which the line answers again.
struct FaultCase
{
    const char* name;
    const char* fault;
    bool lineGoes; // the connection closes
    bool lineAnswersAfter;
    // The requests after the fault's last hit that its late answer may still hold up: the instrument
    // answers in turn, and each request it holds up waits out a time-out first.
    uint64_t heldUp = 0;
    // The instrument refuses every request from the fault on (a lasting busy or exception answer).
    bool refuses = false;
};

// Finishes the table found wrong whose faults are not mended yet: each is run, named in the test's
// output, and must still be wrong; once mended it leaves this list.
struct OpenFault
{
    const char* fault;                  // the case's name
    std::initializer_list<uint64_t> at; // the faulted transactions of Finish it is wrong from
    const char* what;
};
constexpr OpenFault kOpenFaults[] = {
    {"BadCrcOnce", {3},
     "after the site's write got a garbled answer, the box names the site the device object kept, not the "
     "one the instrument took"},
    {"DelayOnce", {13, 15, 16, 26, 28, 30, 32},
     "after a late answer to a log block, the box names the new site while the instrument holds the one "
     "put back"},
};

const OpenFault* OpenFaultOf(const FaultCase& c, uint64_t from)
{
    for (const OpenFault& open : kOpenFaults) {
        if (std::string(open.fault) == c.name && std::find(open.at.begin(), open.at.end(), from) != open.at.end()) {
            return &open;
        }
    }
    return nullptr;
}

// The checks of an open fault's run fail as they did; a run that passes them is mended.
void ExpectStillOpen(const OpenFault& open, uint64_t from, const std::function<void()>& checks)
{
    testing::TestPartResultArray results;
    {
        testing::ScopedFakeTestPartResultReporter intercept(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        checks();
    }
    bool failed = false;
    for (int i = 0; i < results.size(); ++i) {
        failed = failed || results.GetTestPartResult(i).failed();
    }
    EXPECT_TRUE(failed) << "the open fault is mended, take it off the list: " << open.what;
    testing::Test::RecordProperty(std::string("open fault ") + open.fault + " " + std::to_string(from),
                                  open.what);
    std::cout << "open fault, " << open.fault << " from transaction " << from << ": " << open.what
              << "\n";
}

class LogSetupFinishFaultTable : public LogWizardTest
{
protected:
    bool OnMemoryLine() const override { return true; }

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
        SetCrtDecimalSeparator(u'.');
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
        GetRetryCountSetting();
    }

    // A fresh instrument (the held level set-up of the table's row, its own site) on a new line in memory
    // that ends after a cut answer, as a socket closes, and a new connection of one attempt a request;
    // the heartbeat is stopped, so that every transaction is the wizard's.
    // The instrument of the table, or another one of the same type (by its serial number).
    void Reinstall(std::optional<uint32_t> serialNumber = {})
    {
        services.Disconnect();
        TakeMemoryLineAway();
        velsim::InstrumentDescription desc = Instrument({});
        if (serialNumber) {
            desc.device.serial = *serialNumber;
        }
        // A reading of the sensor waits for no sample time: a time-out of the table stays short.
        for (velsim::SensorDescription& sensor : desc.sensors) {
            sensor.fastestMs = 1;
        }
        std::string error;
        ASSERT_TRUE(host.Install(desc, error)) << error;
        host.With([this](velsim::Instrument& i) {
            i.Bank().Set(kLevelModeRegister, LevelModeToParameterId(m_setups.heldMode));
            i.Sensors().SetLevelParameterId(1, LevelModeToParameterId(m_setups.heldMode));
            i.Bank().SetF32(kReferenceRegister, m_setups.heldReference);
        });
        m_memory.PutInPlace(host);
        memoryLine->DropTheLineOnACut();
        ASSERT_NO_FATAL_FAILURE(ConnectToInstalled(0));
        services.StopHeartbeat();
        if (!panel) {
            MakePanel();
        }
    }
    // Each Finish of the table starts from the same entries.
    static void ForgetEntries()
    {
        std::filesystem::path folder;
        ASSERT_EQ(GetAppDataFolder(folder), kStoreOk);
        std::filesystem::remove(folder / "LgCfgWizard.dat");
        std::filesystem::remove(folder / "LevelCfgWizard.dat");
    }

    // A Linear log of pressure and the row's level output (with its new reference) of fresh water at
    // "Well field", walked to the summary.
    void WalkToSummary(CDlgWizardLogSetupBase& w) const
    {
        WalkToSampling(w, 1, {kPressure, kDepth});
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepStartStop);
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepMeasurementMode);
        SetChecked(*w.PageOfStep(kStepMeasurementMode), LevelModeRadio(m_setups.writtenMode), true);
        w.OnNext();
        if (m_setups.typedReference != nullptr) {
            ASSERT_EQ(w.GetStep(), kStepLevelReference);
            QWidget& reference = *w.PageOfStep(kStepLevelReference);
            SetChecked(reference, CDlgWizardLogSetupLevelReference::kNewReferenceRadio, true);
            SetText(reference, CDlgWizardLogSetupLevelReference::kNewReferenceEdit, m_setups.typedReference);
            w.OnNext();
        }
        ASSERT_EQ(w.GetStep(), kStepSpecificGravity);
        SetChecked(*w.PageOfStep(kStepSpecificGravity),
                   CDlgWizardLogSetupSpecificGravityMode::kWaterTypeRadios[0], true);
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
            held.gravity = i.Bank().GetF32(kGravityRegister);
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
        uint64_t faulted = 0; // the transactions the fault hit
        // The instrument's transaction count when Finish began and as each box was shown, and the
        // fault's first transaction and most hits.
        uint64_t start = 0;
        std::vector<uint64_t> transactionsAtBox;
        uint64_t faultFrom = 0;
        uint64_t faultTimes = 0;
    };
    // Walks a wizard to the summary on a fresh instrument and finishes it there without a fault; the
    // configuration the walk made.
    CLogConfigurationData_s WalkAndFinish(Run& run)
    {
        CLogConfigurationData_s walked;
        ForgetEntries();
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
    // syntax) from that transaction of Finish on, and a second one (none: empty) from its start.
    Run FinishWith(const CLogConfigurationData_s& walked, const std::string& fault, uint64_t from,
                   const std::string& secondFault = {})
    {
        Run run;
        ForgetEntries();
        Reinstall();
        const size_t boxesBefore = prompts.Boxes().size();
        CDlgWizardLogSetupBase finishing(services, settings, CDlgWizardLogSetupBase::kNewLog, panel.get());
        finishing.Configuration() = walked;
        bool closed = false;
        QObject::connect(&finishing, &QDialog::finished, [&closed] { closed = true; });
        velsim::FaultRule rule;
        std::string error;
        EXPECT_TRUE(velsim::FaultPlan::Parse(fault, rule, error)) << error;
        const uint64_t start = host.Faults().Transactions();
        const uint64_t faultedBefore = host.Faults().FaultedTransactions();
        rule.from = start + from;
        host.Faults().Add(rule);
        if (!secondFault.empty()) {
            velsim::FaultRule second;
            EXPECT_TRUE(velsim::FaultPlan::Parse(secondFault, second, error)) << error;
            second.from = start;
            host.Faults().Add(second);
        }
        run.start = start;
        run.faultFrom = rule.from;
        run.faultTimes = rule.times;
        prompts.OnEachBox(
            [&](const MessageBoxRequest&) { run.transactionsAtBox.push_back(host.Faults().Transactions()); });
        finishing.OnFinish();
        prompts.OnEachBox({});
        host.Faults().Clear();
        run.transactions = host.Faults().Transactions() - start;
        run.faulted = host.Faults().FaultedTransactions() - faultedBefore;
        run.held = ReadInstrument();
        run.stayedOpen = !closed;
        const std::vector<QString> texts = BoxTexts();
        run.boxes.assign(texts.begin() + static_cast<std::ptrdiff_t>(boxesBefore), texts.end());
        return run;
    }

    static QString Program(const char16_t* english) { return QString::fromUtf16(ProgramText(english)); }
    static QString System(uint32_t id) { return QString::fromUtf16(GetSystemString(id)); }

    // A number as the box prints it, in the language's decimal sign.
    static QString Number(float value)
    {
        return QString::number(double(value), 'g', 6).replace('.', QChar(GetCrtDecimalSeparator()));
    }

    // Every statement the one box of the run makes about the instrument against what it holds. It says
    // unknown only where the last request before it got no answer it could use: that request fell inside
    // the fault, or the late answer of its last hit held it up.
    void ExpectTheTruth(const Run& run, const FaultCase& c) const
    {
        const QString& box = run.boxes[0];
        const Held& held = run.held;
        const QString unknown =
            Program(u"What the instrument now holds could not be read back: its set-up is "
                    u"unknown. Run the set-up again.");
        for (const char* falseClaim : {"Nothing was written", "holds the new site", "site is as it was",
                                       "The log was not written", "The log was written"}) {
            EXPECT_FALSE(box.contains(falseClaim)) << falseClaim;
        }
        const QString refused = Program(u"The instrument refused the read-back of what it now holds.");
        if (box.contains(refused)) {
            // The instrument still answers, refusing: the box says so, not that its set-up is unknown.
            EXPECT_TRUE(c.refuses) << "the line gave no refusal";
            EXPECT_FALSE(box.contains(unknown));
            EXPECT_FALSE(box.contains(Program(u"The instrument now holds:")));
            return;
        }
        if (!box.contains(unknown) && !box.contains(Program(u"The instrument now holds:"))) {
            // A failure before the first write (the new log's number not read): the instrument is as it was.
            EXPECT_EQ(held.site, kInstalledSite);
            EXPECT_FALSE(held.logPresent);
            EXPECT_EQ(held.mode, LevelModeToParameterId(m_setups.heldMode));
            return;
        }
        if (box.contains(unknown)) {
            EXPECT_FALSE(c.lineAnswersAfter)
                << "the line answers: the read-back tells what the instrument holds";
            EXPECT_FALSE(c.refuses) << "the instrument refused the read-back: it answers";
            EXPECT_FALSE(box.contains(Program(u"The instrument now holds:")));
            ASSERT_EQ(run.transactionsAtBox.size(), 1u);
            const uint64_t last = run.transactionsAtBox[0] - 1;
            EXPECT_TRUE(last >= run.faultFrom && last - run.faultFrom < run.faultTimes + c.heldUp)
                << "the last request before the box (" << last - run.start << ") was answered";
            return;
        }
        ASSERT_TRUE(box.contains(Program(u"The instrument now holds:")));
        EXPECT_TRUE(box.contains(System(10059) + ":\t" + held.site + "\n")) << held.site.toStdString();
        if (held.logPresent) {
            EXPECT_TRUE(
                box.contains(System(10074) + ":\tWell7 (" + GetLogStatusText(held.logState).text + ")"))
                << held.logState;
        } else {
            EXPECT_TRUE(box.contains(Program(u"The log is not on the instrument.")));
        }
        EXPECT_TRUE(box.contains(System(10103) + ":\t" + Number(held.gravity) + "\n")) << held.gravity;
        EXPECT_TRUE(box.contains(System(10170) + ":\t" + ToQString(LevelOutputNameText(held.mode))))
            << held.mode;
        if (LevelModeHasReference(held.mode)) {
            EXPECT_TRUE(box.contains(System(10184) + ":\t" + Number(held.reference) + " ("))
                << held.reference;
        } else {
            EXPECT_FALSE(box.contains(System(10184)));
        }
    }

    // Finish of the row's set-up with the fault from each of its transactions on: one box that says only
    // what the instrument holds, or that it is unknown where the line stopped answering.
    void RunRows(const FaultCase& c)
    {
        Run clean;
        const CLogConfigurationData_s walked = WalkAndFinish(clean);
        ASSERT_TRUE(clean.boxes.empty()) << clean.boxes.front().toStdString();
        ASSERT_TRUE(clean.held.logPresent);
        ASSERT_EQ(clean.held.site, "Well field");
        ASSERT_EQ(clean.held.mode, WrittenModeRegister());
        ASSERT_GT(clean.transactions, 10u);
        int boxes = 0;
        for (uint64_t n = 0; n < clean.transactions; ++n) {
            SCOPED_TRACE(std::string(c.fault) + " from transaction " + std::to_string(n));
            const Run run = FinishWith(walked, c.fault, n);
            boxes += run.boxes.empty() ? 0 : 1;
            if (const OpenFault* open = OpenFaultOf(c, n)) {
                ExpectStillOpen(*open, n, [&] { ExpectRightRun(run, c); });
                continue;
            }
            ExpectRightRun(run, c);
            if (HasFailure()) {
                return;
            }
        }
        EXPECT_GT(boxes, 0);
    }

    // One Finish with the fault: gone through, or one box that says the truth.
    void ExpectRightRun(const Run& run, const FaultCase& c) const
    {
        if (std::string(c.fault) == "silence") {
            // The request that timed out and at most one more: a silent line is not asked on.
            EXPECT_LE(run.faulted, 2u) << "requests sent after the first time-out: " << run.faulted - 1;
        }
        if (run.boxes.empty()) {
            // Finish went through: the instrument holds the set-up.
            EXPECT_TRUE(run.held.logPresent);
            EXPECT_EQ(run.held.site, "Well field");
            EXPECT_EQ(run.held.mode, WrittenModeRegister());
            return;
        }
        std::string all;
        for (const QString& box : run.boxes) {
            all += box.toStdString() + "\n--\n";
        }
        SCOPED_TRACE(all);
        ASSERT_EQ(run.boxes.size(), 1u);
        ExpectTheTruth(run, c);
        if (run.boxes[0].contains(Program(u"The instrument now holds:"))) {
            EXPECT_TRUE(run.stayedOpen) << "the line answers";
        }
        if (c.lineGoes) {
            EXPECT_FALSE(run.stayedOpen);
        }
    }

    // The instrument keeps a level output as the parameter it logs: a gauge height as an elevation.
    uint16_t WrittenModeRegister() const { return LevelModeToParameterId(m_setups.writtenMode); }

    LevelSetups m_setups = kDepthToWaterOverDepth;
};

const FaultCase kFaultCases[] = {
    {"Silence", "silence", false, false},
    {"SilenceOnce", "silence,times=1", false, true},
    {"Delay", "delay:80", false, false},
    // The late answer holds the line while the read-back asks: a delay of 80 ms over time-outs of 20 ms.
    {"DelayOnce", "delay:80,times=1", false, false, 80 / 20},
    {"Drop", "drop:3", true, false},
    {"BadCrc", "badcrc", false, false},
    {"BadCrcOnce", "badcrc,times=1", false, true},
    {"Busy", "busy", false, false, 0, true},
    {"Exception", "exception:4", false, false, 0, true},
    {"ExceptionOnce", "exception:4,times=1", false, true},
};

class LogSetupFinishFaults : public LogSetupFinishFaultTable, public testing::WithParamInterface<FaultCase>
{
};

TEST_P(LogSetupFinishFaults, EveryBoxSaysWhatTheInstrumentHoldsOrThatItIsUnknown)
{
    const FaultCase& c = GetParam();
    RunRows(c);
}

INSTANTIATE_TEST_SUITE_P(EachFault, LogSetupFinishFaults, testing::ValuesIn(kFaultCases),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

// Other set-ups held and other outputs written, with the short faults, after which the read-back
// answers: where a box that printed the user's entries for the instrument's values would show.
constexpr LevelSetups kOtherSetups[] = {
    {"DepthOverDepthToWater", kDepthToWater, 1.5f, kDepthOfProbe, nullptr},
    {"DepthToWaterOverGaugeHeight", kGaugeHeight, 2.25f, kDepthToWater, "1.5"},
    {"GaugeHeightOverDepthToWater", kDepthToWater, 1.5f, kGaugeHeight, "7.75"},
};
// A garbled answer ends in the time-out a silent one does: one of the two is enough here.
const FaultCase kShortFaults[] = {
    {"SilenceOnce", "silence,times=1", false, true},
    {"ExceptionOnce", "exception:4,times=1", false, true},
};

class LogSetupFinishFaultsOverOtherSetups
    : public LogSetupFinishFaultTable,
      public testing::WithParamInterface<std::tuple<LevelSetups, FaultCase>>
{
};

TEST_P(LogSetupFinishFaultsOverOtherSetups, EveryBoxSaysWhatTheInstrumentHolds)
{
    m_setups = std::get<0>(GetParam());
    const FaultCase& c = std::get<1>(GetParam());
    RunRows(c);
}

INSTANTIATE_TEST_SUITE_P(EachSetup, LogSetupFinishFaultsOverOtherSetups,
                         testing::Combine(testing::ValuesIn(kOtherSetups), testing::ValuesIn(kShortFaults)),
                         [](const testing::TestParamInfo<std::tuple<LevelSetups, FaultCase>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// The line goes while Finish writes: the wizard closes after its one box, and the next New on the
// instrument starts from what the user chose.
TEST_F(LogSetupFinishFaultTable, ALostLineKeepsTheEntriesAndTheNextNewOffersThem)
{
    Run clean;
    const CLogConfigurationData_s walked = WalkAndFinish(clean);
    const Run lost = FinishWith(walked, "drop:3", clean.transactions / 2);
    ASSERT_EQ(lost.boxes.size(), 1u);
    EXPECT_FALSE(lost.stayedOpen);

    Reinstall();
    std::filesystem::path folder;
    ASSERT_EQ(GetAppDataFolder(folder), kStoreOk);
    ASSERT_TRUE(std::filesystem::exists(folder / "LgCfgWizard.dat"));
    CLevelConfigurationData_s keptLevel;
    ASSERT_EQ(GetLogDataHandlerInterface()->LoadLevelSetupWizardData(keptLevel), 0);
    EXPECT_FLOAT_EQ(keptLevel.levelReferenceValue, 1.5f);
    CDlgWizardLogSetupBase next(services, settings, CDlgWizardLogSetupBase::kNewLog, panel.get());
    ModalDialogDriver<CDlgWizardLogSetupBase> driver([](CDlgWizardLogSetupBase& w) {
        CLogConfigurationData_s& offered = w.Configuration();
        EXPECT_EQ(offered.logType, 1);
        ASSERT_EQ(offered.GetParameterCount(), 2);
        EXPECT_EQ(offered.GetParameterAt(0)->parameterNumber, kPressure);
        EXPECT_EQ(offered.GetParameterAt(1)->parameterNumber, kDepth);
        EXPECT_EQ(offered.levelSetup.levelReferenceMode, 3);
        EXPECT_FLOAT_EQ(offered.levelSetup.levelReferenceValue, 1.5f);
        // The whole input, not only what the last used entries keep.
        EXPECT_EQ(ToQString(offered.logName), "Well7");
        EXPECT_EQ(ToQString(offered.site.name), "Well field");
        EXPECT_EQ(offered.levelSetup.measurementMode, kDepthToWater);
        EXPECT_FLOAT_EQ(offered.levelSetup.specificGravity, 0.999f);
        w.OnCancelWizard();
    });
    next.exec();
    EXPECT_TRUE(driver.Acted());
}

// The input kept after a lost line belongs to the instrument it was made for: New on another instrument
// of the same type starts from the stored entries alone, and New on the first one, connected again,
// offers the whole input.
TEST_F(LogSetupFinishFaultTable, TheKeptInputIsOfferedOnlyOnTheInstrumentItWasMadeFor)
{
    Run clean;
    const CLogConfigurationData_s walked = WalkAndFinish(clean);
    const Run lost = FinishWith(walked, "drop:3", clean.transactions / 2);
    ASSERT_EQ(lost.boxes.size(), 1u);
    ASSERT_FALSE(lost.stayedOpen);
    const auto offeredLogName = [&] {
        QString name;
        CDlgWizardLogSetupBase next(services, settings, CDlgWizardLogSetupBase::kNewLog, panel.get());
        ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
            name = ToQString(w.Configuration().logName);
            w.OnCancelWizard();
        });
        next.exec();
        EXPECT_TRUE(driver.Acted());
        return name;
    };
    Reinstall(200002);
    EXPECT_NE(offeredLogName(), "Well7");
    Reinstall();
    EXPECT_EQ(offeredLogName(), "Well7");
}

// A line silent for a few answers of the log write, in German: the notice and the box speak German,
// the box names the level output and reference the instrument took before the log, and the wizard stays
// open, for the instrument answers again.
TEST_F(LogSetupFinishFaultTable, ASilentLineInGermanIsToldInGermanAndTheWizardStaysOpen)
{
    Run clean;
    const CLogConfigurationData_s walked = WalkAndFinish(clean);
    SelectTextTables(kGermanIndex);
    SelectProgramTextLanguage(kGermanIndex);
    SetCrtDecimalSeparator(u',');
    Reinstall();
    // Notes the operation the long-wait notice names when the box is asked.
    class StatusAtBox : public RecordingPromptSink
    {
    public:
        int Show(const MessageBoxRequest& request) override
        {
            seen = LongWait::ShownOperation();
            busyCursor = QApplication::overrideCursor() != nullptr &&
                         QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            return RecordingPromptSink::Show(request);
        }
        QString seen;
        bool busyCursor = false;
    } boxes;
    CDlgWizardLogSetupBase finishing(services, settings, CDlgWizardLogSetupBase::kNewLog, panel.get());
    ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
        w.Configuration() = walked;
        AddFaultFromNow(host, "silence,fn=101,times=4");
        w.OnFinish();
        host.Faults().Clear();
        EXPECT_TRUE(w.isVisible());
        w.OnCancelWizard();
    });
    finishing.exec();
    SetCrtDecimalSeparator(u'.');
    SelectProgramTextLanguage(0);
    ASSERT_TRUE(driver.Acted());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const QString box = ToQString(boxes.Boxes()[0].text);
    EXPECT_TRUE(boxes.busyCursor) << "Finish writes under the wait cursor";
    EXPECT_EQ(boxes.seen, "Standort und Log werden in das Gerät geschrieben...");
    EXPECT_TRUE(box.contains("Das Gerät enthält jetzt:")) << box.toStdString();
    const Held held = ReadInstrument();
    EXPECT_EQ(held.mode, kDepthToWater);
    EXPECT_TRUE(box.contains(System(10170) + ":\t" + ToQString(LevelOutputNameText(kDepthToWater))))
        << box.toStdString();
    // The numbers in the German sign, the specific gravity Finish wrote among them.
    EXPECT_TRUE(box.contains(System(10184) + ":\t1,5 (")) << box.toStdString();
    EXPECT_FLOAT_EQ(held.gravity, 0.999f);
    EXPECT_TRUE(box.contains(System(10103) + ":\t0,999\n")) << box.toStdString();
}

// A line that falls silent during Finish and stays so: after the request that timed out at most one more
// goes out, and the one box says at once what the instrument acknowledged and that its set-up is unknown.
struct SilentFrom
{
    const char* name;
    const char* fault;
    LevelSetups setups;
    bool remindLater;                  // the reference page's Remind me later instead of the typed reference
    std::vector<QString> acknowledged; // the lines of what the instrument acknowledged, none: empty
};

class LogSetupFinishOnASilentLine : public LogSetupFinishFaultTable,
                                    public testing::WithParamInterface<SilentFrom>
{
};

TEST_P(LogSetupFinishOnASilentLine, StopsAtTheFirstTimeOutAndNamesWhatWasAcknowledged)
{
    const SilentFrom& row = GetParam();
    m_setups = row.setups;
    Run clean;
    CLogConfigurationData_s walked = WalkAndFinish(clean);
    ASSERT_TRUE(clean.boxes.empty());
    walked.levelSetup.remindMeLater = row.remindLater ? 1 : 0;
    const Run run = FinishWith(walked, row.fault, 0);
    ASSERT_EQ(run.boxes.size(), 1u);
    const QString& box = run.boxes[0];
    SCOPED_TRACE(box.toStdString());
    EXPECT_LE(run.faulted, 2u) << "requests sent after the first time-out: " << run.faulted - 1;
    EXPECT_FALSE(run.stayedOpen);
    EXPECT_TRUE(box.endsWith(Program(u"What the instrument now holds could not be read back: its set-up is "
                                     u"unknown. Run the set-up again.")));
    if (row.acknowledged.empty()) {
        EXPECT_TRUE(box.contains(
            "\n\n" + Program(u"The instrument acknowledged none of the new set-up before the failure.") +
            "\n\n"));
        EXPECT_EQ(run.held.site, kInstalledSite);
        return;
    }
    QString lines = Program(u"Before the failure the instrument acknowledged:");
    for (const QString& line : row.acknowledged) {
        lines += "\n" + line;
    }
    EXPECT_TRUE(box.contains("\n\n" + lines + "\n\n"));
    // What it acknowledged, it holds.
    EXPECT_EQ(run.held.site, "Well field");
    EXPECT_FLOAT_EQ(run.held.gravity, 0.999f);
    EXPECT_EQ(run.held.mode, WrittenModeRegister());
}

const SilentFrom kSilentFrom[] = {
    {"FromTheSiteName", "silence,startfn=16", kDepthToWaterOverDepth, false, {}},
    // The log's blocks go out after the site, the parameters' units and the level set-up.
    {"FromTheLogBlocks",
     "silence,startfn=101",
     kDepthToWaterOverDepth,
     false,
     {"Site Name:\tWell field", "Pressure:\tPSI", "Level Depth To Water:\tm", "Specific Gravity:\t0.999",
      "Level Measurement Mode:\tDepth To Water", "Level Reminder:\tOff", "Level Reference Value:\t1.5 (m)"}},
    // The reminder is cleared first and set after the mode.
    {"FromTheLogBlocksWithTheReminder",
     "silence,startfn=101",
     kDepthToWaterOverDepth,
     true,
     {"Site Name:\tWell field", "Pressure:\tPSI", "Level Depth To Water:\tm", "Specific Gravity:\t0.999",
      "Level Measurement Mode:\tDepth To Water", "Level Reminder:\tOn"}},
    // An output without a reference has no reminder either.
    {"FromTheLogBlocksOfADepth",
     "silence,startfn=101",
     kOtherSetups[0],
     false,
     {"Site Name:\tWell field", "Pressure:\tPSI", "Depth:\tm", "Specific Gravity:\t0.999",
      "Level Measurement Mode:\tDepth of Probe"}},
};

INSTANTIATE_TEST_SUITE_P(EachStart, LogSetupFinishOnASilentLine, testing::ValuesIn(kSilentFrom),
                         [](const testing::TestParamInfo<SilentFrom>& info) {
                             return std::string(info.param.name);
                         });

// The same silent line in German: the box speaks German and names the numbers the instrument took in the
// German sign, the specific gravity Finish wrote among them.
TEST_F(LogSetupFinishFaultTable, OnASilentLineTheAcknowledgedNumbersAreInTheLanguage)
{
    Run clean;
    const CLogConfigurationData_s walked = WalkAndFinish(clean);
    SelectTextTables(kGermanIndex);
    SelectProgramTextLanguage(kGermanIndex);
    SetCrtDecimalSeparator(u',');
    const Run run = FinishWith(walked, "silence,startfn=101", 0);
    const QString acknowledged = Program(u"Before the failure the instrument acknowledged:");
    const QString unknown = Program(u"What the instrument now holds could not be read back: its set-up is "
                                    u"unknown. Run the set-up again.");
    const QString gravity = System(10103) + ":\t0,999\n";
    const QString reference = System(10184) + ":\t1,5 (";
    SetCrtDecimalSeparator(u'.');
    SelectProgramTextLanguage(0);
    ASSERT_EQ(run.boxes.size(), 1u);
    const QString& box = run.boxes[0];
    SCOPED_TRACE(box.toStdString());
    EXPECT_NE(acknowledged, "Before the failure the instrument acknowledged:");
    EXPECT_TRUE(box.contains("\n\n" + acknowledged + "\n"));
    EXPECT_TRUE(box.endsWith("\n\n" + unknown));
    EXPECT_TRUE(box.contains(gravity));
    EXPECT_TRUE(box.contains(reference));
    EXPECT_FLOAT_EQ(run.held.gravity, 0.999f);
    EXPECT_FLOAT_EQ(run.held.reference, 1.5f);
}

// The instrument refuses the log's blocks, so the previous site goes back, and the directory read of the
// read-back after it is refused too: the box names the units and the level set-up the instrument took, no
// new site, for it holds the old, and the refused read-back.
TEST_F(LogSetupFinishFaultTable, ASitePutBackIsNotNamedAsAcknowledged)
{
    Run clean;
    const CLogConfigurationData_s walked = WalkAndFinish(clean);
    const Run run = FinishWith(walked, "exception:4,fn=101", 0, "exception:4,startfn=101,fn=100");
    ASSERT_EQ(run.boxes.size(), 1u);
    const QString& box = run.boxes[0];
    SCOPED_TRACE(box.toStdString());
    EXPECT_EQ(run.held.site, kInstalledSite);
    // The instrument answered the read-back with its refusal: what it holds is not unknown for want of an
    // answer, it refused to say.
    EXPECT_TRUE(box.endsWith("\n\n" + Program(u"The instrument refused the read-back of what it now holds.") +
                             "\nError: 81010004\nModbus Exception - Slave device failure."));
    EXPECT_FALSE(box.contains(Program(u"What the instrument now holds could not be read back: its set-up is "
                                      u"unknown. Run the set-up again.")));
    EXPECT_TRUE(box.contains("\n\n" + Program(u"Before the failure the instrument acknowledged:") +
                             "\nPressure:\tPSI"
                             "\nLevel Depth To Water:\tm"
                             "\nSpecific Gravity:\t0.999"
                             "\nLevel Measurement Mode:\tDepth To Water"
                             "\nLevel Reminder:\tOff"
                             "\nLevel Reference Value:\t1.5 (m)\n\n"));
    EXPECT_FALSE(box.contains("Well field"));
}

} // namespace log_setup_finish_fault_table_test
