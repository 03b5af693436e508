/*
 * Creates child controls and tags them with their ids. The parent passed in owns the control; with
 * a null parent the caller does.
 */
#include "ui/setup/SetupControls.h"

#include "controls/CLabel.h"
#include "controls/ControlIds.h"

#include <QPushButton>

CLabel* MakeSetupLabel(QWidget* parent, int id, const QString& text)
{
    auto* label = new CLabel(parent);
    SetControlId(label, id);
    label->SetTransparent(true);
    if (!text.isEmpty()) {
        label->setText(text);
    }
    return label;
}

QPushButton* MakeSetupButton(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    SetControlId(button, id);
    // In a dialog a QPushButton is auto-default unless this is turned off.
    button->setAutoDefault(false);
    return button;
}
