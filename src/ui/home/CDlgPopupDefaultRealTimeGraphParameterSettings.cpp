/*
 * Runs the graph settings dialog for the default list or for one log, on top of the controls and
 * checks of the base class. The actions that write first call ValidateSettings and then
 * SaveControlsToGraph, because until then the title, the record count and the parameter checks
 * exist only in the controls. OK then picks its target by m_logGraph and closes only after the
 * write succeeded. Resetting goes the other way, from the stored template into the controls, and
 * needs no check.
 */
#include "ui/home/CDlgPopupDefaultRealTimeGraphParameterSettings.h"

#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/GraphTemplate.h"
#include "services/ISettings.h"
#include "sitedb/WorkingFolderManagement.h"

#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

namespace {

const GraphSettingsForm kRealTimeForm{
    1007,  // "Graph Configuration"
    1438,  // title edit
    1271,  // graph selection
    false, // no title tokens
    false, // display records shown as stored
    true,  // Y grid lines follow the channel controls
    true,  // ranges checked over the listed parameters
    true,  // the display records are checked after a failed range check too
    {1931, 1626, 1950, 2011},
};

} // namespace

CDlgPopupDefaultRealTimeGraphParameterSettings::CDlgPopupDefaultRealTimeGraphParameterSettings(
    QWidget* parent)
    : CGraphSettingsDialogBase(kRealTimeForm, parent)
{
    connect(AddActionButton(kSaveTemplate, 1008), &QPushButton::clicked, this,
            &CDlgPopupDefaultRealTimeGraphParameterSettings::OnSaveTemplate);
    connect(AddActionButton(kResetToDefaults, 1009), &QPushButton::clicked, this,
            &CDlgPopupDefaultRealTimeGraphParameterSettings::OnResetToDefaults);
    connect(AddActionButton(kSaveNewDefaults, 1010), &QPushButton::clicked, this,
            &CDlgPopupDefaultRealTimeGraphParameterSettings::OnSaveNewDefaults);
    // The base class connects only Cancel of the two foot buttons, so what OK does is decided
    // here.
    connect(FindControl<QPushButton>(this, 1), &QPushButton::clicked, this,
            &CDlgPopupDefaultRealTimeGraphParameterSettings::OnOkButton);
}

void CDlgPopupDefaultRealTimeGraphParameterSettings::SetLogGraphMode(bool logGraph)
{
    m_logGraph = logGraph;
    // A disabled edit also makes ValidateSettings skip the range check on the count.
    // SaveControlsToGraph still reads the field, so the number loaded from the graph is stored
    // back as it was.
    DisplayRecordsEdit()->setEnabled(!logGraph);
    DisplayRecordsSpin()->setEnabled(!logGraph);
}

void CDlgPopupDefaultRealTimeGraphParameterSettings::OnOkButton()
{
    if (!ValidateSettings()) {
        return;
    }
    SaveControlsToGraph();
    if (m_logGraph) {
        if (!WriteLogGraphFile()) {
            ShowWriteFailed();
            return;
        }
        // My Data is told only after a log's file was written; the Home graph is refreshed in both
        // modes.
        PostToPanel(kMyDataPanelIndex, int(WindowMessage::MyDataGraphViewRefreshRequest));
    } else if (m_storeDefaultsOnOk && SaveDefaultGraphTemplate(Graphs()) != 1) {
        ShowWriteFailed();
        return;
    }
    PostToPanel(kHomePanelIndex, int(WindowMessage::HomeGraphViewRefreshRequest));
    accept();
}

// Returns true when there is nothing to write, too, so that OK can close the dialog. A log name
// such as "A\B" leads to "Site Data/A/B.vml.graph" under the working directory.
bool CDlgPopupDefaultRealTimeGraphParameterSettings::WriteLogGraphFile()
{
    ISettings* settings = GetSettingsInterface();
    if (m_logName.isEmpty() || !settings) {
        return true;
    }
    // The separators must be unified before the split: in "a\..\b" the part ".." would otherwise
    // not stand alone.
    QString relative = m_logName;
    relative.replace('\\', '/');
    // The name comes from the site data; it never leads out of the "Site Data" folder.
    if (relative.split('/').contains(QStringLiteral(".."))) {
        return false;
    }
    const std::filesystem::path path =
        (ToQString(settings->GetWorkingDirectoryWithSlash()) + "Site Data/" + relative + ".vml.graph")
            .toStdString();
    if (!IsDefaultGraphSettings(Graphs().GetGraphAt(0), 0)) {
        return settings->SaveObjectToFile(path, Graphs()) == 1;
    }
    // With an error code, exists() returns false instead of throwing, so a path that cannot be
    // examined counts as having no file to delete.
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return true;
    }
    return DeletePathPermanently(CWideString::FromUtf8(path.string())) == 1;
}

void CDlgPopupDefaultRealTimeGraphParameterSettings::OnSaveTemplate()
{
    if (!ValidateSettings()) {
        return;
    }
    SaveControlsToGraph();
    ISettings* settings = GetSettingsInterface();
    QString path;
    if (!settings || !GetPromptSink().GetSaveFileName(this, TemplatePrompt(), path) || path.isEmpty()) {
        return;
    }
    // The file the user chose and confirmed, wherever it is.
    if (settings->SaveObjectToFile(path.toStdString(), Graphs()) != 1) {
        ShowWriteFailed();
    }
}

void CDlgPopupDefaultRealTimeGraphParameterSettings::OnSaveNewDefaults()
{
    if (!ValidateSettings()) {
        return;
    }
    // The dialog stays open afterwards, and the list it holds can be edited further.
    SaveControlsToGraph();
    if (SaveDefaultGraphTemplate(Graphs()) != 1) {
        ShowWriteFailed();
    }
}

void CDlgPopupDefaultRealTimeGraphParameterSettings::OnResetToDefaults()
{
    // The controls must be refilled after the load, or the next SaveControlsToGraph would write
    // the old title, checks and record count over the defaults.
    LoadDefaultGraphTemplate(&Graphs());
    FillGraphSelection();
}
