/*
 * Clears sets of radio buttons and posts settings messages to panels of the main view.
 */
#include "ui/preferences/PreferenceDialogTools.h"

#include "controls/IMainView.h"

#include <QRadioButton>

void UncheckRadioButtons(std::initializer_list<QRadioButton*> buttons)
{
    for (QRadioButton* button : buttons) {
        const bool exclusive = button->autoExclusive();
        // Qt keeps the checked button of an auto-exclusive group checked, so the property is
        // lifted for the change and then restored to what it was.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(exclusive);
    }
}

void PostToMainPanels(WindowMessage message, std::initializer_list<int> panelIndexes)
{
    IMainView* view = GetMainView();
    if (!view) {
        return;
    }
    for (const int index : panelIndexes) {
        if (QWidget* panel = view->Panel(index)) {
            PostRegisteredMessage(panel, message, 0, 0);
        }
    }
}
