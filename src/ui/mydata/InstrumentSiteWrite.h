#pragma once
// The write of a site's name and coordinates into the connected instrument, as one wait with the
// heartbeat held off. The name and each coordinate go in requests of their own, so a failure may leave
// some of them written, or all of them with only an answer lost: its one box says what the instrument
// now holds, or that this is unknown.

class CMVesk;
class QWidget;
class CLocation;

// The site's elevation is in metres. True when the instrument holds the site (also when only an answer
// was lost); false after the failure's box.
bool WriteSiteToInstrument(QWidget* owner, CMVesk& vesk, const CLocation& site);
