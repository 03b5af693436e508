#pragma once
// Our images by resource id: the files "<id>-<role>.png" under ":/bitmaps" of the resource file.

#include <QCursor>
#include <QPixmap>

#include <map>

// The image of that id; a null pixmap when there is none.
QPixmap LoadBitmapResource(int id);
// A cursor of the image of that id, its hot spot in the middle (the images carry their own
// transparency, so no separate mask is needed); the given shape where there is no such image.
QCursor LoadCursorResource(int id, Qt::CursorShape fallback);
// Every image id with its resource path, for listings and checks.
const std::map<int, QString>& BitmapResourcePaths();
