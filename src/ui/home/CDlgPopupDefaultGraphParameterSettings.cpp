#include "ui/home/CDlgPopupDefaultGraphParameterSettings.h"

#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/WindowMessages.h"

#include <QPushButton>

namespace {

const GraphSettingsForm kLogGraphForm{
    973,   // "Default Graph Settings"
    1437,  // title edit
    1304,  // graph selection
    true,  // title tokens
    true,  // display records shown clamped
    false, // Y grid lines stay usable without a channel
    false, // ranges checked over the shown parameters
    false, // the first failed check ends the checks
    {1886, 1931, 1985, 1626, 1839, 1871, 1865, 1950, 2011, 1739, 1738},
};

} // namespace

CDlgPopupDefaultGraphParameterSettings::CDlgPopupDefaultGraphParameterSettings(QWidget* parent)
    : CGraphSettingsDialogBase(kLogGraphForm, parent)
{
    connect(FindControl<QPushButton>(this, 1), &QPushButton::clicked, this,
            &CDlgPopupDefaultGraphParameterSettings::OnOkButton);
}

void CDlgPopupDefaultGraphParameterSettings::OnOkButton()
{
    if (!ValidateSettings()) {
        return;
    }
    SaveControlsToGraph();
    // The caller stores the list before these are handled: both run on this thread.
    PostToPanel(kMyDataPanelIndex, int(WindowMessage::GraphViewDefaultSettingsChanged));
    PostToPanel(kHomePanelIndex, int(WindowMessage::HomeGraphViewRefreshRequest));
    PostToPanel(kHomePanelIndex, int(WindowMessage::GraphViewDefaultSettingsChanged));
    accept();
}
