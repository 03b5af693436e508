#pragma once
// The instrument's clock set to the PC's, as the dashboard's time sync and the clock check after a
// connection do it: one write and, when it fails, the clock read back and one box that says what the line
// did and what the clock now reads (or that this is unknown).

class CMVesk;
class QWidget;

void SynchronizeInstrumentClock(QWidget* owner, CMVesk& vesk);
