#pragma once
// Pictures of what the user meets on a faulty line, over a test instrument served in process: the box of
// the alarm set-up that could not read one of its values and the dialog opened after it
// (faulty-line-alarm-setup.png, faulty-line-alarm-setup-fields.png), and the box of a note the instrument
// refused, with what the log holds read back (faulty-line-log-note.png).

class CVelmoraApp;
class QDir;
class QWidget;

bool SaveFaultyLineWindows(CVelmoraApp& velmora, QWidget& frame, const QDir& folder);
