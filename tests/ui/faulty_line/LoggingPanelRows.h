#pragma once
// The Logging panel with its tool-bar page, as the rows of its commands build it on the table's
// connection (LoggingRows.cpp, LogWizardRows.cpp).

#include "faulty_line/DialogRow.h"

#include "ui/logging/CDlgControlPanelLogging.h"
#include "ui/logging/CDlgMainLogging.h"

namespace dialogs_on_faulty_line {

// The Logging panel on the table's connection, with its tool-bar page, as the main view shows them.
struct LoggingPanel
{
    explicit LoggingPanel(DialogRun& run) : panel(run.fixture.facade, run.fixture.Settings()), page(panel)
    {
        panel.resize(1000, 400);
        panel.show();
        panel.DeleteCopiedLogConfiguration();
    }
    CDlgMainLogging panel;
    CDlgControlPanelLogging page;
};

} // namespace dialogs_on_faulty_line
