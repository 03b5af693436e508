#pragma once
// Enter in a dialog presses its default button: the one made the default, else its OK (kIdOk). A push
// button takes Enter only while the user has moved the focus onto it with Tab: a click does not put the
// focus on a push button, so none becomes the default by being clicked. The rule is applied each time
// the dialog is shown, to the push buttons it then holds. User-interface thread only.

class QDialog;

// Once per dialog; a second call does nothing.
void KeepEnterOnDefaultButton(QDialog* dialog);
