#pragma once
// Pictures of the log set-up wizard's sampling and level pages and the two gravity popups, each on its
// own over the connected instrument.

class CVelmoraApp;
class QDir;
class QWidget;

bool SaveLogWizardPageScreenshots(CVelmoraApp& velmora, QWidget& frame, const QDir& folder);
