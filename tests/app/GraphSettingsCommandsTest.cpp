// The Preferences commands for the default graph settings store the template after OK, and say so when
// it cannot be written.
#include "MainViewTestSupport.h"

#include "support/qt/ModalDialogDriver.h"
#include "ui/home/CDlgPopupDefaultGraphParameterSettings.h"
#include "ui/home/CDlgPopupDefaultRealTimeGraphParameterSettings.h"

#include <QPushButton>

#include <algorithm>
#include <filesystem>

namespace {

TEST_F(MainViewTest, AGraphTemplateThatCannotBeWrittenIsReportedByBothCommands)
{
    // A folder where the template file would go.
    std::filesystem::create_directories(m_workingFolder / "Templates" / "Default Graph Settings.vmgt");
    CVelmoraView& view = View();
    for (const int command : {ViewCommand::kGraphSettings, ViewCommand::kRealTimeGraphSettings}) {
        SCOPED_TRACE(command);
        ModalDialogDriver<CGraphSettingsDialogBase> ok(
            [](CGraphSettingsDialogBase& dialog) { FindControl<QPushButton>(&dialog, 1)->click(); });
        view.OnCommand(command);
        EXPECT_TRUE(ok.Acted());
    }
    const std::vector<std::string> texts = BoxTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("Unable to write in file.")), 2);
}

} // namespace
