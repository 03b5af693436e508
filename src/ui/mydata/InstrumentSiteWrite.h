#pragma once
// Writes a site (its name, latitude, longitude and elevation in metres) to the connected instrument as
// one long wait. The name and the coordinates go in requests of their own: after a failure the site is
// read back from the instrument (past the cache), and one box says the failure with its code and the
// site the instrument now holds, its refusal of the read-back, or that this is unknown; nothing is told
// when the instrument holds the site (only an answer was lost). User-interface thread only.

class CLocation;
class CMVesk;
class QWidget;

// True when the line is lost (the main view has been told).
bool WriteSiteToInstrument(QWidget* owner, CMVesk& vesk, const CLocation& site);
