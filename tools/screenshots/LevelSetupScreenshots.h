#pragma once
// Pictures of the level set-up: each step of the level set-up wizard, the level reference reminder and
// the sensor set-up of port 1, on the connected instrument.

class CMVesk;
class QDir;
class QWidget;

bool SaveLevelSetupWindows(CMVesk& vesk, QWidget& frame, const QDir& folder);
