// Every window that the screenshots show, in each language the program speaks: no label, button, check
// box, radio button, tab or column header has a text wider than its room.
#include "AppTestSupport.h"

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/LanguageSelection.h"
#include "services/GraphTemplate.h"
#include "services/ISettings.h"
#include "support/qt/TextFit.h"
#include "ui/home/CDlgPopupDefaultGraphParameterSettings.h"
#include "ui/home/CDlgPopupDefaultRealTimeGraphParameterSettings.h"
#include "ui/mydata/CDlgPanelMyDataRight.h"
#include "ui/mydata/CDlgPanelMyDataViewFormContainer.h"
#include "ui/mydata/CDlgPopUpSiteEdit.h"
#include "ui/mydata/CDlgPopUpSiteList.h"
#include "ui/mydata/CDlgPopupSiteNotes.h"
#include "ui/preferences/CDlgPopupCreateWorkingDirectory.h"
#include "ui/preferences/CDlgPopupSettingsBaudRate.h"
#include "ui/preferences/CDlgPopupSettingsComm.h"

#include <QApplication>

#include <cstdlib>
#include <functional>

namespace {

struct Language
{
    const char* name;
    uint32_t localeId;
};

class TextsFitTest : public AppFixture, public testing::WithParamInterface<Language>
{
protected:
    // Shows the window as the user sees it and records what does not fit.
    void Check(QWidget& window, const char* name)
    {
        window.show();
        QApplication::processEvents();
        for (const std::string& finding : TextsThatDoNotFit(window)) {
            m_findings.push_back(std::string(name) + ": " + finding);
        }
        window.close();
    }

    std::vector<std::string> m_findings;
};

TEST_P(TextsFitTest, EveryShownTextFitsItsRoom)
{
    SetLocaleId(GetParam().localeId);
    CVelmoraApp app(LockFolder());
    ASSERT_TRUE(app.InitInstance());
    CMainFrame& frame = *app.GetMainFrame();
    frame.resize(1024, 740);
    Check(frame, "main window");
    ISettings& settings = *app.Settings();

    CAboutDlg about(ReadSystemFacts(settings), &frame);
    Check(about, "about");
    CGraphStackProperties graphs;
    LoadDefaultGraphTemplate(&graphs);
    CDlgPopupDefaultGraphParameterSettings graphSettings(&frame);
    graphSettings.SetGraphProperties(graphs);
    Check(graphSettings, "graph settings");
    CDlgPopupDefaultRealTimeGraphParameterSettings graphConfiguration(&frame);
    graphConfiguration.SetGraphProperties(graphs);
    Check(graphConfiguration, "graph configuration");
    CDlgPopupCreateWorkingDirectory workingDirectory(0, &frame);
    workingDirectory.Create(&frame);
    Check(workingDirectory, "working directory");

    const char* data = std::getenv("VELMORA_TEST_DATA");
    ASSERT_TRUE(data) << "VELMORA_TEST_DATA";
    const std::filesystem::path log = m_workingFolder / "Site Data" / "Screens" / "reference.vml";
    std::filesystem::create_directories(log.parent_path());
    std::filesystem::copy_file(std::filesystem::path(data) / "logfile" / "reference.vml", log);
    for (const int mode : {0, 1}) {
        settings.SetDataLogViewMode(mode);
        CDlgPanelMyDataRight pane(app.Vesk(), settings);
        pane.Create(nullptr);
        pane.resize(1000, 700);
        pane.show();
        ASSERT_EQ(pane.SetLogPath(QString::fromStdString(log.string())), 0u);
        ASSERT_EQ(pane.RefreshViews(1), 0u);
        Check(pane, mode == 1 ? "log graph" : "log text");
    }

    CDlgPanelMyDataViewFormContainer forms;
    forms.resize(760, 560);
    forms.ShowConnectionForm(QString());
    Check(forms, "connection form");
    forms.ShowSiteForm(0, QString());
    Check(forms, "site form");
    forms.ShowSiteGroupForm(QString());
    Check(forms, "site group form");
    CDlgPopUpSiteEdit siteEdit(&frame, CDlgPopUpSiteEdit::kModeNew, QString());
    Check(siteEdit, "site edit");
    CDlgPopUpSiteList siteList(app.Vesk(), *app.LocationMaster(), CDlgPopUpSiteList::kModeManage, QString(),
                               &frame);
    Check(siteList, "site list");
    CDlgPopupSiteNotes notes(&frame);
    notes.SetSiteName(QStringLiteral("Default Site"));
    Check(notes, "site note");
    CDlgPopupSettingsComm comm(app.Vesk(), settings, &frame);
    Check(comm, "comm settings");
    CDlgPopupSettingsBaudRate baud(&frame);
    baud.m_nBaudIndex = 1;
    Check(baud, "baud rate");

    app.ExitInstance();
    ApplyLanguage(0);
    std::string all;
    for (const std::string& finding : m_findings) {
        all += "\n  " + finding;
    }
    EXPECT_TRUE(m_findings.empty()) << m_findings.size() << " texts do not fit:" << all;
}

INSTANTIATE_TEST_SUITE_P(Languages, TextsFitTest,
                         testing::Values(Language{"English", 1033}, Language{"Japanese", 1041},
                                         Language{"French", 1036}, Language{"Portuguese", 2070},
                                         Language{"Spanish", 3082}, Language{"German", 1031},
                                         Language{"ChineseSimplified", 2052}, Language{"Italian", 1040},
                                         Language{"Danish", 1030}, Language{"ChineseTraditional", 1028},
                                         Language{"Russian", 1049}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
