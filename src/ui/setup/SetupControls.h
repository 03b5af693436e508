#pragma once
// The plain controls the Device Setup dialogs are built from: a transparent label and a push button,
// each with its control id.

#include <QString>

class CLabel;
class QPushButton;
class QWidget;

// A transparent label of the parent with the control id and text.
CLabel* MakeSetupLabel(QWidget* parent, int id, const QString& text = QString());
// A push button of the parent with the control id and text, one that Enter never presses.
QPushButton* MakeSetupButton(QWidget* parent, int id, const QString& text = QString());
