#pragma once
// The level reference reminder after a connection or before a log starts.

#include <functional>

class QWidget;

// Runs the reminder dialog with the parameter, unless check is set and the connected instrument's
// software bit (read only then) is clear. Always true.
bool ShowLevelReferenceReminder(bool check, int parameter, const std::function<bool()>& readSoftwareBit,
                                QWidget* owner = nullptr);
