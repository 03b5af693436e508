#pragma once
// Our images by resource id: the files "<id>-<role>.png" under ":/bitmaps" of the resource file.

#include <QPixmap>

#include <map>

// The image of that id; a null pixmap when there is none.
QPixmap LoadBitmapResource(int id);
// Every image id with its resource path, for listings and checks.
const std::map<int, QString>& BitmapResourcePaths();
