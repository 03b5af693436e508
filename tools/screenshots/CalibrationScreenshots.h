#pragma once
// Pictures of the Sensor panel and the calibration dialogs: sensor-panel.png, adjust-reference.png
// and one picture of every page of the three calibration wizards (calibration-<wizard>-<n>.png), and a
// pH calibration report saved as the summary page saves it (calibration-report.tiff). The multi-sensor
// sonde's conductivity calibration is pictured at work against a test instrument of its own
// (calibration-sonde-conductivity-<n>.png: the live reading, the stabilised readings, the summary).

class CVelmoraApp;
class CMainFrame;
class QDir;

class CMVesk;
class QWidget;

bool SaveCalibrationWindows(CVelmoraApp& velmora, CMainFrame& frame, const QDir& folder);
// Leaves the facade disconnected.
bool SaveSondeConductivityCalibration(CMVesk& vesk, QWidget& frame, const QDir& folder);
