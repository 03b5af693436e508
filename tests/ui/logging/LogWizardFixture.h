#pragma once
// The log set-up wizard run modally over the Logging panel's test instrument, as a user walks it: the
// first page filled, parameters checked, a logging method chosen, Next to the summary and Finish; then
// what the instrument holds is read back from it.

#include "LoggingPanelFixture.h"

#include "controls/CCheckedTreeCtrl.h"
#include "controls/CComboBoxExt.h"
#include "controls/ControlIds.h"
#include "logfile/CTWLogFile.h"
#include "logfile/LogExport.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ILocationMaster.h"
#include "services/ILogDataHandler.h"
#include "sitedb/CLocation.h"
#include "support/qt/ModalDialogDriver.h"
#include "support/qt/ReportLines.h"
#include "ui/logging/CDlgWizardLogSetupBase.h"
#include "ui/logging/CDlgWizardLogSetupBasicInformation.h"
#include "ui/logging/CDlgWizardLogSetupLoggingMethod.h"
#include "ui/logging/CDlgWizardLogSetupSelectParameters.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidgetItem>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// What a user does on a page, by control id.
namespace log_wizard {

// Types the text into the page's edit of that id.
inline void SetText(QWidget& page, int id, const QString& text)
{
    QLineEdit* edit = FindControl<QLineEdit>(&page, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(text);
}

// Clicks the check box or radio of that id when it is not as wanted.
inline void SetChecked(QWidget& page, int id, bool on)
{
    auto* box = FindControl<QAbstractButton>(&page, id);
    ASSERT_NE(box, nullptr) << id;
    if (box->isChecked() != on) {
        box->click();
    }
}

// Chooses the entry of that item data in the page's list of that id, as a user's pick does.
inline void Choose(QWidget& page, int id, qlonglong data)
{
    auto* list = FindControl<CComboBoxExt>(&page, id);
    ASSERT_NE(list, nullptr) << id;
    ASSERT_GE(list->SelectByItemData(static_cast<intptr_t>(data)), 0) << id << " has no " << data;
    emit list->activated(list->currentIndex());
}

} // namespace log_wizard

class LogWizardTest : public LoggingPanelTest
{
protected:
    void SetUp() override
    {
        LoggingPanelTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        AddWellFieldSite();
    }
    // The wizard goes before the panel, its parent.
    void TearDown() override
    {
        wizard.reset();
        LoggingPanelTest::TearDown();
    }

    // Connects to the instrument and shows the Logging panel, the wizard's parent.
    void ShowWith(const velsim::InstrumentDescription& desc)
    {
        Connect(desc);
        MakePanel();
        ASSERT_EQ(panel->RefreshLogList(), 1);
    }

    // Runs a new-log wizard modally with the walk inside it; what exec() gave.
    int RunWizard(const std::function<void(CDlgWizardLogSetupBase&)>& walk)
    {
        wizard = std::make_unique<CDlgWizardLogSetupBase>(services, settings, CDlgWizardLogSetupBase::kNewLog,
                                                          panel.get(), [] {
                                                              SYSTEMTIME t{};
                                                              t.wYear = 2030;
                                                              t.wMonth = 3;
                                                              t.wDay = 10;
                                                              t.wHour = 10;
                                                              t.wMinute = 52;
                                                              t.wSecond = 30;
                                                              return t;
                                                          });
        // A walk that stops early (a failed assertion) closes the wizard, so exec() returns.
        ModalDialogDriver<CDlgWizardLogSetupBase> driver([&walk](CDlgWizardLogSetupBase& shown) {
            walk(shown);
            if (shown.isVisible()) {
                shown.OnCancelWizard();
            }
        });
        const int result = wizard->exec();
        EXPECT_TRUE(driver.Acted());
        return result;
    }

    template <class Page> static Page* PageOf(CDlgWizardLogSetupBase& w, LogSetupStep step)
    {
        return qobject_cast<Page*>(w.PageOfStep(step));
    }

    // Names the log, checks those parameter numbers of the first sensor in that order and chooses the
    // logging method: the wizard then shows the method's sampling page.
    static void WalkToSampling(CDlgWizardLogSetupBase& w, uint16_t logType,
                               const std::vector<int>& parameters)
    {
        auto* basic = PageOf<CDlgWizardLogSetupBasicInformation>(w, kStepBasicInformation);
        FindControl<QComboBox>(basic, CDlgWizardLogSetupBasicInformation::kSiteCombo)
            ->setCurrentText("Well field");
        FindControl<QLineEdit>(basic, CDlgWizardLogSetupBasicInformation::kLogNameEdit)->setText("Well7");
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepSelectParameters);
        auto* page = PageOf<CDlgWizardLogSetupSelectParameters>(w, kStepSelectParameters);
        QTreeWidgetItem* sensor = page->Tree().topLevelItem(0);
        ASSERT_NE(sensor, nullptr);
        for (int number : parameters) {
            page->Tree().OnItemCheckToggled(sensor->child(number - 1));
        }
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepLoggingMethod);
        auto* method = PageOf<CDlgWizardLogSetupLoggingMethod>(w, kStepLoggingMethod);
        FindControl<QAbstractButton>(method, CDlgWizardLogSetupLoggingMethod::kMethodRadios[logType - 1])
            ->click();
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepSampling);
    }

    // Next until the summary (at most through every page), then Finish.
    static void NextToSummaryAndFinish(CDlgWizardLogSetupBase& w)
    {
        for (int i = 0; i < 10 && w.GetStep() != kStepSummary; ++i) {
            const LogSetupStep before = w.GetStep();
            w.OnNext();
            ASSERT_NE(w.GetStep(), before) << "the page of step " << before << " refused";
        }
        ASSERT_EQ(w.GetStep(), kStepSummary);
        w.OnFinish();
    }

    // The log set-up the instrument holds for the wizard's log, read back from it.
    void ReadBack(TWSystem::CTWLogFile& log)
    {
        const std::filesystem::path path = WorkingFolder() / "read-back.vml";
        ASSERT_EQ(
            services.ReadLogConfigurationFile(wizard->GetLogNumber(), CWideString::FromUtf8(path.string())),
            0u);
        ASSERT_EQ(log.Load(CWideString::FromUtf8(path.string()), kLoadConfiguration) & 0x80000000u, 0u);
    }
    // The wizard's log started from the Logging panel and downloaded: the lines of its report as text
    // ("sonde.txt") and as CSV ("sonde.csv"), by file name.
    void StartDownloadAndReport(std::map<std::string, QStringList>& reports)
    {
        const uint16_t logNumber = wizard->GetLogNumber();
        ASSERT_EQ(panel->RefreshLogList(logNumber, true), 1);
        panel->StartLog();
        ASSERT_EQ(InstrumentStatusOf(logNumber), 12);
        const std::filesystem::path downloaded = WorkingFolder() / "sonde.vml";
        ASSERT_EQ(services.DownloadLogFile(logNumber, CWideString::FromUtf8(downloaded.string())), 0u);
        TWSystem::CTWLogFile log;
        ASSERT_EQ(log.Load(CWideString::FromUtf8(downloaded.string()), kLoadFull) & 0x80000000u, 0u);
        for (const char* name : {"sonde.txt", "sonde.csv"}) {
            const std::filesystem::path report = WorkingFolder() / name;
            ASSERT_EQ(ExportLogToTextFile(&log, CWideString::FromUtf8(report.string()), EXPORT_LOG_CONFIG,
                                          kExportWholeLogStart, kExportWholeLogEnd),
                      0u)
                << name;
            reports[name] = ReportLines(report);
        }
    }
    // The entries the wizard kept for that log type.
    CLogConfigurationData_s StoredEntries(uint16_t logType)
    {
        CLogConfigurationData_s stored;
        EXPECT_EQ(GetLogDataHandlerInterface()->LoadLogSetupWizardData(logType, stored), 0);
        return stored;
    }

    std::unique_ptr<CDlgWizardLogSetupBase> wizard;
};
