#pragma once
// The keyboard focus of the property forms that My Data shows beside its tree.
class QWidget;

// Gives the target the focus unless the keyboard works in another part of the window (the tree that
// picked the item shown in the form keeps it).
void TakeFocusUnlessElsewhere(QWidget* form, QWidget* target);
