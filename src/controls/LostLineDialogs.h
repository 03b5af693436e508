#pragma once
// Dialogs that work on the connected instrument and are of no use without it: each marks itself, and
// once the main view has told the user that the line is lost it closes every marked dialog still open,
// innermost first, as cancelled (user-interface thread).

class QDialog;

// Marks the dialog as one that closes when the line to the instrument is lost.
void CloseWithLostLine(QDialog& dialog);
// Closes every marked dialog that is shown, each with QDialog::Rejected; the code that ran it then
// goes on as after a cancel.
void CloseLostLineDialogs();
