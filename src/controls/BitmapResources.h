#pragma once
// Our images by resource id: the files "<id>-<role>.png" under ":/bitmaps" of the resource file.

#include <QCursor>
#include <QPixmap>

#include <map>
#include <optional>

// The image of that id; a null pixmap when there is none.
QPixmap LoadBitmapResource(int id);
// A cursor of the image of that id, its hot spot in the middle (the images carry their own
// transparency, so no separate mask is needed); the given shape where there is no such image.
QCursor LoadCursorResource(int id, Qt::CursorShape fallback);
// Every image id with its resource path, for listings and checks.
const std::map<int, QString>& BitmapResourcePaths();

// An image of the resource file decoded only when first asked for: its size comes from the file's
// header, so a window lays itself out without decoding pictures it may never draw (the hot, pressed and
// disabled looks of a button; the pages of a panel not yet shown).
class DeferredBitmap
{
public:
    DeferredBitmap() = default;
    explicit DeferredBitmap(int id);

    // No image of that id (or none given).
    bool IsNull() const { return m_size.isEmpty(); }
    QSize Size() const { return m_size; }
    // Decoded on the first call; a null pixmap when there is no image.
    const QPixmap& Pixmap() const;

private:
    QString m_path;
    QSize m_size;
    mutable std::optional<QPixmap> m_pixmap;
};
