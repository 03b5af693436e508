// The TDS factor page and its wizard on a type-5 sonde of the test instrument: the read factor shown, the
// range box, Finish writing, Cancel writing nothing, a refused factor kept out of a log set-up, and a
// factor that could not be read neither shown nor written on every model with TDS.
#include "ProbeSetupFixture.h"

#include "controls/WidgetTexts.h"
#include "foundation/TextConversion.h"
#include "foundation/TextFormat.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "support/LineAtBoxes.h"
#include "support/ScopedLanguage.h"
#include "support/ShortLineTimeOuts.h"
#include "support/SimFaults.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/setup/CDlgPopupSensorSetup_TDS.h"
#include "ui/setup/CDlgWizardTdsSetupBase.h"

#include "ModelTable.h"

#include <QLineEdit>
#include <QTest>

#include <functional>
#include <optional>

namespace {

using Wizard = CDlgWizardTdsSetupBase;
using TdsPage = CDlgPopupSensorSetup_TDS;

class TdsSetupTest : public ProbeSetupTest
{
protected:
    void SetUp() override
    {
        ProbeSetupTest::SetUp();
        ServeOnPtyWith(Instrument(5));
    }
    int RunWizard(const std::function<void(Wizard&)>& act)
    {
        Wizard wizard(facade);
        ModalDialogDriver<Wizard> driver([&](Wizard& shown) { act(shown); });
        const int result = wizard.exec();
        EXPECT_TRUE(driver.Acted());
        return result;
    }
    static QLineEdit& Edit(QWidget& w) { return *FindControl<QLineEdit>(&w, TdsPage::kFactorEdit); }
    static void Finish(Wizard& w) { FindControl<QAbstractButton>(&w, Wizard::kFinishButton)->click(); }
    float InstrumentFactor()
    {
        float factor = -1.0f;
        EXPECT_EQ(facade.ReadTdsFactor(&factor), 0u);
        return factor;
    }
    std::string RangeText() const { return "Please enter a value for TDS factor between 0.001 and 10.000."; }
};

TEST_F(TdsSetupTest, TheReadFactorIsShownAndFinishWritesItBack)
{
    ASSERT_EQ(facade.WriteTdsFactor(0.65f), 0u);
    const int result = RunWizard([&](Wizard& w) {
        EXPECT_EQ(Edit(w).text(), QStringLiteral("0.650"));
        ASSERT_EQ(facade.WriteTdsFactor(0.5f), 0u);
        Finish(w);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FLOAT_EQ(InstrumentFactor(), 0.65f);
    EXPECT_TRUE(BoxTexts().empty());
}

// The band with Finish and Cancel adjoins the page and runs to the bottom edge: no strip of the bare
// window shows between them.
TEST_F(TdsSetupTest, TheButtonBandAdjoinsThePageAndTheBottomEdge)
{
    RunWizard([&](Wizard& w) {
        const QWidget& band = *FindControl<QWidget>(&w, Wizard::kBandImage);
        EXPECT_EQ(band.y(), w.Page().geometry().bottom() + 1);
        EXPECT_EQ(band.geometry().bottom(), w.height() - 1);
        w.reject();
    });
}

TEST_F(TdsSetupTest, FactorsOutsideTheRangeAreRefusedAndTheEndsPass)
{
    struct Case
    {
        const char* text;
        bool passes;
        float written;
    };
    for (const Case c : {Case{"0.0009", false, 0}, Case{"10.01", false, 0}, Case{"abc", false, 0},
                         Case{"0.001", true, 0.001f}, Case{"10", true, 10.0f}}) {
        ASSERT_EQ(facade.WriteTdsFactor(1.0f), 0u);
        boxes.emplace(kMessageBoxIdOk);
        const std::size_t before = BoxTexts().size();
        bool stayed = false;
        const int result = RunWizard([&](Wizard& w) {
            Edit(w).setText(QString::fromLatin1(c.text));
            Finish(w);
            stayed = w.isVisible();
            if (stayed) {
                w.reject();
            }
        });
        EXPECT_EQ(stayed, !c.passes) << c.text;
        EXPECT_EQ(result, c.passes ? QDialog::Accepted : QDialog::Rejected) << c.text;
        EXPECT_FLOAT_EQ(InstrumentFactor(), c.passes ? c.written : 1.0f) << c.text;
        const std::vector<std::string> texts = BoxTexts();
        if (c.passes) {
            EXPECT_EQ(texts.size(), before) << c.text;
        } else {
            ASSERT_EQ(texts.size(), before + 1) << c.text;
            EXPECT_EQ(texts.back(), RangeText()) << c.text;
        }
    }
}

// The range box names the factor's range in the language, as its neighbours with their warning icon.
TEST_F(TdsSetupTest, TheRangeBoxNamesTheFactorsRangeInTheLanguageWithAWarningIcon)
{
    const std::pair<int, std::string> cases[] = {
        {0, "Please enter a value for TDS factor between 0.001 and 10.000."},
        {2, "Veuillez saisir pour le facteur TDS une valeur comprise entre 0,001 et 10,000."},
        {5, "Bitte geben Sie für den TDS-Faktor einen Wert zwischen 0,001 und 10,000 ein."},
        {14, "Пожалуйста, введите значение коэффициента общего содержания растворенных веществ (TDS) от "
             "0,001 до 10,000."},
    };
    for (const auto& [index, shown] : cases) {
        const TestLanguage& language = TestLanguageOf(index);
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        boxes.emplace(kMessageBoxIdOk);
        RunWizard([&](Wizard& w) {
            Edit(w).setText(QStringLiteral("11"));
            Finish(w);
            w.reject();
        });
        ASSERT_EQ(boxes->Requests().size(), 1u);
        EXPECT_EQ(BoxTexts()[0], shown);
        EXPECT_EQ(boxes->Requests()[0].style & kMessageBoxIconMask, kMessageBoxIconWarning);
    }
}

// In every language the factor is typed with the language's decimal sign or "."; anything that is not
// wholly a number, or lies outside the range, gets the range box of the language's table and is not
// written.
TEST_F(TdsSetupTest, TheFactorIsReadInTheLanguagesSignAndEveryOtherTextIsRefused)
{
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        const std::string sign(1, static_cast<char>(language.sign));
        const std::string range =
            Utf16ToUtf8(FormatTextOf(MessageText(TdsPage::kRangeText).toStdU16String(), 0.001, 10.0));
        struct Case
        {
            std::string text;
            bool passes;
        };
        const Case cases[] = {
            {"7" + sign + "25", true},  {"7.25", true},    {"7,2,5", false}, {"7x", false}, {"", false},
            {"10" + sign + "5", false}, {"1,000.5", false}};
        for (const Case& c : cases) {
            ASSERT_EQ(facade.WriteTdsFactor(1.0f), 0u);
            boxes.emplace(kMessageBoxIdOk);
            const std::size_t before = BoxTexts().size();
            bool stayed = false;
            RunWizard([&](Wizard& w) {
                if (c.text == "7.25") {
                    // What the page shows in the language reads back unchanged.
                    EXPECT_EQ(Edit(w).text(), QString::fromStdU16String(FormatTextOf(u"%.3f", 1.0)));
                }
                Edit(w).setText(QString::fromStdString(c.text));
                Finish(w);
                stayed = w.isVisible();
                if (stayed) {
                    w.reject();
                }
            });
            EXPECT_EQ(stayed, !c.passes) << c.text;
            EXPECT_FLOAT_EQ(InstrumentFactor(), c.passes ? 7.25f : 1.0f) << c.text;
            const std::vector<std::string> texts = BoxTexts();
            ASSERT_EQ(texts.size(), before + (c.passes ? 0 : 1)) << c.text;
            if (!c.passes) {
                EXPECT_EQ(texts.back(), range) << c.text;
            }
        }
    }
}

TEST_F(TdsSetupTest, CancelWritesNothing)
{
    ASSERT_EQ(facade.WriteTdsFactor(2.0f), 0u);
    const int result = RunWizard([&](Wizard& w) {
        Edit(w).setText(QStringLiteral("3"));
        FindControl<QAbstractButton>(&w, kIdCancel)->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FLOAT_EQ(InstrumentFactor(), 2.0f);
}

TEST_F(TdsSetupTest, AFactorNeverSetOpensOnTheDefaultThatNextTakes)
{
    ASSERT_EQ(facade.WriteTdsFactor(0.0f), 0u);
    ASSERT_FLOAT_EQ(InstrumentFactor(), 0.0f);
    CLogConfigurationData_s config;
    config.tdsFactor = 0.0f;
    TdsPage page(facade);
    page.SetConfigData(&config);
    page.ReadTdsFactor();
    EXPECT_FLOAT_EQ(config.tdsFactor, TdsPage::kDefaultFactor);
    ASSERT_TRUE(page.UpdatePage(0));
    EXPECT_EQ(Edit(page).text(), QStringLiteral("0.650"));
    EXPECT_TRUE(page.UpdatePage(1));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(TdsSetupTest, ARefusedFactorNeverReachesTheConfiguration)
{
    CLogConfigurationData_s config;
    config.tdsFactor = 0.7f;
    TdsPage page(facade);
    page.SetConfigData(&config);
    ASSERT_TRUE(page.UpdatePage(0));
    EXPECT_EQ(Edit(page).text(), QStringLiteral("0.700"));
    Edit(page).setText(QStringLiteral("12"));
    EXPECT_FALSE(page.UpdatePage(1));
    EXPECT_FLOAT_EQ(config.tdsFactor, 0.7f);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{RangeText()});
    Edit(page).setText(QStringLiteral("0.8"));
    EXPECT_TRUE(page.UpdatePage(1));
    EXPECT_FLOAT_EQ(config.tdsFactor, 0.8f);
}

} // namespace

namespace tds_read_faults {

using Wizard = CDlgWizardTdsSetupBase;
using TdsPage = CDlgPopupSensorSetup_TDS;

// The wizard opened while the factor's read gets no answer or a refusal, on every model with TDS.
class TdsReadFaultTest : public WithShortLineTimeOuts<ProbeSetupTest>
{
protected:
    TdsReadFaultTest() { onMemoryLine = true; }
};

// Nothing is shown of the factor, one box tells the failure, and Finish writes nothing until the user
// has typed a factor: the instrument keeps its 0.8 until then.
TEST_F(TdsReadFaultTest, AFactorThatCouldNotBeReadIsNeitherShownNorWrittenAndTheUserIsTold)
{
    struct Case
    {
        const char* fault;
        const char* box;
    };
    const Case faults[] = {
        {"silence", "Failed to read TDS factor.\nOriginal Error: [81000006] SerialComm - read timeout"},
        {"exception:4",
         "Failed to read TDS factor.\nOriginal Error: [81010004] Modbus Exception - Slave device failure."}};
    const std::string range = "Please enter a value for TDS factor between 0.001 and 10.000.";
    for (const uint16_t type : {5, 10, 18, 21}) {
        for (const Case& c : faults) {
            SCOPED_TRACE(std::to_string(type) + " " + c.fault);
            ServeWith(Instrument(type));
            ASSERT_EQ(facade.WriteTdsFactor(0.8f), 0u);
            // Only the wizard's read meets the fault.
            facade.StopHeartbeat();
            AddFaultFromNow(host, c.fault);
            Wizard wizard(facade);
            host.Faults().Clear();
            bool stayed = false;
            ModalDialogDriver<Wizard> driver([&](Wizard& w) {
                QLineEdit* edit = FindControl<QLineEdit>(&w, TdsPage::kFactorEdit);
                EXPECT_TRUE(edit->text().isEmpty()) << edit->text().toStdString();
                FindControl<QAbstractButton>(&w, Wizard::kFinishButton)->click();
                stayed = w.isVisible();
                float held = 0.0f;
                EXPECT_EQ(facade.ReadTdsFactor(&held), 0u);
                EXPECT_FLOAT_EQ(held, 0.8f);
                edit->setText(QStringLiteral("0.9"));
                FindControl<QAbstractButton>(&w, Wizard::kFinishButton)->click();
            });
            EXPECT_EQ(wizard.exec(), QDialog::Accepted);
            EXPECT_TRUE(driver.Acted());
            EXPECT_TRUE(stayed);
            float held = 0.0f;
            EXPECT_EQ(facade.ReadTdsFactor(&held), 0u);
            EXPECT_FLOAT_EQ(held, 0.9f);
            EXPECT_EQ(BoxTexts(), (std::vector<std::string>{c.box, range}));
            panel.reset();
            DisconnectFromLine();
            boxes.emplace(kMessageBoxIdOk);
        }
    }
}

// The log set-up's TDS page after a failed read: the factor of the configuration is not shown for the
// instrument's, and Next takes only a typed factor, so the log cannot set 0.65 over the held 0.8.
TEST_F(TdsReadFaultTest, TheLogSetUpsPageShowsNoFactorAfterAFailedReadAndNextTakesOnlyATypedOne)
{
    const std::string range = "Please enter a value for TDS factor between 0.001 and 10.000.";
    for (const uint16_t type : {5, 18}) {
        for (const char* fault : {"silence", "exception:4", "badcrc", "drop:3"}) {
            SCOPED_TRACE(std::to_string(type) + " " + fault);
            ServeWith(Instrument(type));
            ASSERT_EQ(facade.WriteTdsFactor(0.8f), 0u);
            facade.StopHeartbeat();
            CLogConfigurationData_s config;
            ASSERT_FLOAT_EQ(config.tdsFactor, TdsPage::kDefaultFactor);
            TdsPage page(facade);
            page.SetConfigData(&config);
            AddFaultFromNow(host, fault);
            page.ReadTdsFactor();
            host.Faults().Clear();
            ASSERT_EQ(BoxTexts().size(), 1u);
            EXPECT_EQ(BoxTexts()[0].rfind("Failed to read TDS factor.\nOriginal Error: [", 0), 0u)
                << BoxTexts()[0];
            QLineEdit* edit = FindControl<QLineEdit>(&page, TdsPage::kFactorEdit);
            ASSERT_TRUE(page.UpdatePage(0));
            EXPECT_TRUE(edit->text().isEmpty()) << edit->text().toStdString();
            EXPECT_FALSE(page.UpdatePage(1));
            EXPECT_EQ(BoxTexts().back(), range);
            edit->setText(QStringLiteral("0.9"));
            EXPECT_TRUE(page.UpdatePage(1));
            EXPECT_FLOAT_EQ(config.tdsFactor, 0.9f);
            // Back on the page, the typed factor shows again.
            ASSERT_TRUE(page.UpdatePage(0));
            EXPECT_EQ(edit->text(), QStringLiteral("0.900"));
            panel.reset();
            DisconnectFromLine();
            boxes.emplace(kMessageBoxIdOk);
        }
    }
}

// Finish with the line faulted from each transaction of the write: no box where the instrument took the
// factor, else one box that says the factor it now holds, or that it may have taken it where the line
// gave nothing to read back.
TEST_F(TdsReadFaultTest, AFailedWriteSaysTheFactorTheInstrumentHoldsOrThatItMayHaveTakenIt)
{
    constexpr uint16_t kTdsFactorRegister = 40152;
    const std::string unknown =
        "The instrument's TDS factor could not be read back: it may have taken the new "
        "factor.";
    int takenAfterLostAnswer = 0;
    for (const uint64_t transaction : {0, 1}) {
        for (const char* fault : {"silence", "silence,times=1", "delay:300,times=1", "badcrc,times=1",
                                  "drop:3,times=1", "busy", "exception:4,times=1"}) {
            SCOPED_TRACE(std::to_string(transaction) + ": " + fault);
            ServeWith(Instrument(5));
            ASSERT_EQ(facade.WriteTdsFactor(0.8f), 0u);
            const std::size_t before = BoxTexts().size();
            std::optional<LineAtBoxes<RecordingMessageSink>> line;
            Wizard wizard(facade);
            ModalDialogDriver<Wizard> driver([&](Wizard& w) {
                FindControl<QLineEdit>(&w, TdsPage::kFactorEdit)->setText(QStringLiteral("0.9"));
                line.emplace(*boxes, MemoryLineSilent(ShortLineTimeOuts::kTimeOutMs));
                velsim::FaultRule rule;
                std::string error;
                ASSERT_TRUE(velsim::FaultPlan::Parse(fault, rule, error)) << error;
                rule.from = host.Faults().Transactions() + transaction;
                host.Faults().Add(rule);
                FindControl<QAbstractButton>(&w, Wizard::kFinishButton)->click();
                host.Faults().Clear();
            });
            EXPECT_EQ(wizard.exec(), QDialog::Accepted);
            EXPECT_TRUE(driver.Acted());
            memoryLine->Settle();
            const bool silentAtBox = line && line->SilentAtOnlyBox();
            line.reset();
            const float held =
                host.With([](velsim::Instrument& i) { return i.Bank().GetF32(kTdsFactorRegister); });
            const std::vector<std::string> all = BoxTexts();
            const std::vector<std::string> shown(all.begin() + static_cast<std::ptrdiff_t>(before),
                                                 all.end());
            panel.reset();
            DisconnectFromLine();
            if (shown.empty()) {
                EXPECT_FLOAT_EQ(held, 0.9f) << "no box, but the instrument holds " << held;
                takenAfterLostAnswer +=
                    std::string(fault).find("badcrc") == 0 || std::string(fault).find("drop") == 0;
                continue;
            }
            ASSERT_EQ(shown.size(), 1u) << shown.back();
            EXPECT_EQ(shown[0].rfind("Failed to write TDS factor.\nOriginal Error: [", 0), 0u) << shown[0];
            if (shown[0].find(unknown) != std::string::npos) {
                EXPECT_TRUE(silentAtBox) << "unknown, but the line answered: " << shown[0];
                continue;
            }
            if (shown[0].find("The instrument refused the read-back of what it now holds.") !=
                std::string::npos) {
                EXPECT_FALSE(silentAtBox) << shown[0];
                continue;
            }
            EXPECT_NE(held, 0.9f) << "the box says the write failed while the instrument took it: "
                                  << shown[0];
            const std::string holds = "The instrument's TDS factor is now " +
                                      Utf16ToUtf8(FormatTextOf(u"%.3f", static_cast<double>(held))) + ".";
            EXPECT_NE(shown[0].find(holds), std::string::npos)
                << shown[0] << "\n--- the instrument: " << holds;
        }
    }
    EXPECT_GT(takenAfterLostAnswer, 0);
}

// Every answer six time-outs late (time-out 500 ms) on the serial line in memory, on every model with
// TDS: the opening read gets no answer in time and the user types 0.9. Finish's box never names the
// opening read's late answer as what the instrument now holds: it names the factor the instrument holds
// once every request has reached it, or says it may have taken the new one.
class TdsLateAnswerTest : public WithShortLineTimeOuts<ProbeSetupTest, 500>
{
protected:
    static uint16_t FactorRegister(velsim::Instrument& i, uint16_t type)
    {
        constexpr uint16_t kTdsFactorRegister = 40152;
        return velsim::FamilyOf(type) == velsim::Family::Gravlock
                   ? static_cast<uint16_t>(i.Sensors().BaseOf(2) + kTdsFactorRegister - 40001)
                   : kTdsFactorRegister;
    }
};

TEST_F(TdsLateAnswerTest, WithEveryAnswerLateTheBoxNeverNamesTheOpeningReadsAnswer)
{
    const std::string unknown =
        "The instrument's TDS factor could not be read back: it may have taken the new factor.";
    // The user types for a while: the late answers still on their way come meanwhile.
    for (const uint16_t type : {5, 10, 18}) {
        for (const uint64_t typingMs : {0, 1000, 2500, 4000, 7000}) {
            SCOPED_TRACE("type " + std::to_string(type) + ", typing for " + std::to_string(typingMs) + " ms");
            ServeOnMemoryLineWith(Instrument(type), true);
            host.With([&](velsim::Instrument& i) { i.Bank().SetF32(FactorRegister(i, type), 0.8f); });
            AddFaultFromNow(host, "delay:3000");
            std::vector<std::string> atOpening;
            Wizard wizard(facade);
            atOpening = BoxTexts();
            ModalDialogDriver<Wizard> driver([&](Wizard& w) {
                QLineEdit* edit = FindControl<QLineEdit>(&w, TdsPage::kFactorEdit);
                EXPECT_TRUE(edit->text().isEmpty()) << edit->text().toStdString();
                lineClock.SleepUs(typingMs * 1000);
                edit->setText(QStringLiteral("0.9"));
                FindControl<QAbstractButton>(&w, Wizard::kFinishButton)->click();
            });
            wizard.exec();
            EXPECT_TRUE(driver.Acted());
            memoryLine->Settle();
            host.Faults().Clear();
            const float held =
                host.With([&](velsim::Instrument& i) { return i.Bank().GetF32(FactorRegister(i, type)); });
            const std::vector<std::string> all = BoxTexts();
            const std::string holds = "The instrument's TDS factor is now " +
                                      Utf16ToUtf8(FormatTextOf(u"%.3f", static_cast<double>(held))) + ".";
            ASSERT_EQ(atOpening.size(), 1u);
            EXPECT_EQ(atOpening[0].rfind("Failed to read TDS factor.\nOriginal Error: [", 0), 0u)
                << atOpening[0];
            if (all.size() == 1) {
                EXPECT_FLOAT_EQ(held, 0.9f) << "no box, but the instrument holds " << held;
            }
            ASSERT_LE(all.size(), 2u) << all.back();
            const std::string box = all.size() == 2 ? all[1] : holds;
            if (all.size() == 2) {
                EXPECT_EQ(box.rfind("Failed to write TDS factor.\nOriginal Error: [", 0), 0u) << box;
            }
            EXPECT_TRUE(box.find(holds) != std::string::npos || box.find(unknown) != std::string::npos)
                << box << "\n--- the instrument: " << holds;
            facade.Disconnect();
            panel.reset();
            TakeMemoryLineAway();
            boxes.emplace(kMessageBoxIdOk);
        }
    }
}

} // namespace tds_read_faults
