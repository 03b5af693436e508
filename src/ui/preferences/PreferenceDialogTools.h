#pragma once
// What the preference dialogs share beyond the pop-up skin: clearing a set of radio buttons and
// telling the main panels that settings changed.

#include "controls/WindowMessages.h"

#include <initializer_list>

class QRadioButton;

// Leaves every one of the buttons unchecked (auto-exclusive buttons cannot be unchecked one by one).
void UncheckRadioButtons(std::initializer_list<QRadioButton*> buttons);

// Posts the message (wParam 0, lParam 0) to each of the main view's panels of those indexes, in that
// order; without a main view, or to a panel it does not have, nothing is posted.
void PostToMainPanels(WindowMessage message, std::initializer_list<int> panelIndexes);
