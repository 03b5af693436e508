#pragma once
// The button pages of the main view's control strip (Home, Logging, Sensor, My Data): a row of bitmap
// buttons from the left, each centred in height, within the same margins. The strip is made as tall as
// its tallest page before the pages of panels not yet shown exist, so a page's height is known from its
// buttons' pictures alone.

#include <QMargins>

#include <initializer_list>

class QHBoxLayout;
class QWidget;

inline constexpr QMargins kControlStripPageMargins{4, 2, 4, 2};

// The page's row, its margins set; the page owns it.
QHBoxLayout* CreateControlStripRow(QWidget* page);
// The least height of a page whose buttons show these normal pictures, at the screen's scaling.
int ControlStripPageHeight(std::initializer_list<int> normalBitmapIds);
