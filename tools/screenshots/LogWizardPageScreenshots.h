#pragma once
// Pictures of the log set-up wizard over the connected instrument: every page in the wizard's frame,
// filled for a depth-to-water log, and the two gravity popups.

class CVelmoraApp;
class QDir;
class QWidget;

bool SaveLogWizardPageScreenshots(CVelmoraApp& velmora, QWidget& frame, const QDir& folder);
