#pragma once
// Tab in the multi-line fields of dialogs: Tab and Shift+Tab move the focus to the next or previous
// control, as in every other field, so a note can be typed and saved from the keyboard; Ctrl+Tab types
// a tab character where one belongs. Fields outside a dialog (the main window's views) keep Qt's
// behaviour.

// Installs the rule for every multi-line field of the application, once; later calls do nothing.
// Call after the QApplication exists.
void InstallMultiLineTabFocus();
