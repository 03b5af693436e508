#pragma once
// The level reference reminder after a connection or before a log starts.

class CMVesk;
class QWidget;

// Runs the reminder dialog with the parameter as its clear-on-cancel flag, unless check is set and the
// connected instrument's software bit (read only then) is clear. Always true.
bool ShowLevelReferenceReminder(CMVesk& services, bool check, int parameter, QWidget* owner = nullptr);
