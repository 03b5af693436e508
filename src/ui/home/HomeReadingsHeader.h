#pragma once
// The four header lines over printed and saved Home readings: model, serial number, date, title.

#include <QStringList>

class CMVesk;

// "Tarnix <model>", "S/N: 000042", "Date: <now>", "Parameter Readings:".
QStringList HomeReadingsHeaderLines(CMVesk& services);
