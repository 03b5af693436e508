#pragma once
// Pictures of the optical DO set-up windows: the barometric and salinity entry dialogs, and the
// additional settings and probe set-up of an optical DO probe (type 12) and of the multi-sensor sonde
// (type 18), each served in process by the test instrument over TCP on 127.0.0.1.

#include <functional>

class CMVesk;
class QWidget;

// The facade is disconnected for them and left so. save shows a window, saves its picture under the
// name and closes it; false when one failed.
bool SaveSensorSetupWindows(CMVesk& vesk, QWidget& frame,
                            const std::function<bool(QWidget&, const char*)>& save);
