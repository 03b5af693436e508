#pragma once
// Pictures of the diagnostics dialogs: the level logger's of the connected instrument, then those of a
// multiparameter sonde (type 5), an optical DO probe (12), the Bluetooth cable (13) and the multi-sensor
// sonde (18), each served by an in-process test instrument on a TCP port of 127.0.0.1 that the program
// connects to in turn. The connection ends on the last of them.

#include <QDir>

class CMainFrame;
class CVelmoraApp;

bool SaveDiagnosticsWindows(CVelmoraApp& velmora, CMainFrame& frame, const QDir& folder);
