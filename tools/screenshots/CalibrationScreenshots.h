#pragma once
// Pictures of the Sensor panel and the calibration dialogs: sensor-panel.png, adjust-reference.png
// and one picture of every page of the three calibration wizards (calibration-<wizard>-<n>.png), and a
// pH calibration report saved as the summary page saves it (calibration-report.tiff).

class CVelmoraApp;
class CMainFrame;
class QDir;

bool SaveCalibrationWindows(CVelmoraApp& velmora, CMainFrame& frame, const QDir& folder);
