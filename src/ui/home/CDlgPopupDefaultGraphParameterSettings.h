#pragma once
// "Default Graph Settings": edits graph 1 of the default graph list, which the Home graph and every log
// graph without a graph file of its own use. The caller hands in a copy of the default template and,
// after OK, takes the edited list back and stores it; Cancel keeps nothing.

#include "ui/home/CGraphSettingsDialogBase.h"

class CDlgPopupDefaultGraphParameterSettings : public CGraphSettingsDialogBase
{
    Q_OBJECT

public:
    explicit CDlgPopupDefaultGraphParameterSettings(QWidget* parent = nullptr);

private:
    void OnOkButton();
};
