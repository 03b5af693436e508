/*
 * Finds images by number and loads them as pixmaps, cursors or deferred pixmaps. The resource
 * folder is scanned once, on first use, into an id-to-path map that the loaders share.
 */
#include "controls/BitmapResources.h"

#include <QDir>
#include <QImageReader>

// Outside any namespace, as the resource initialiser is declared globally.
static void RegisterProgramResources()
{
    // The resource file lives in this static library: referencing it keeps it linked.
    Q_INIT_RESOURCE(velmora);
}

namespace {

std::map<int, QString> ScanBitmapResources()
{
    // Must precede the listing, which finds only resources already registered.
    RegisterProgramResources();
    std::map<int, QString> paths;
    const QDir folder(QStringLiteral(":/bitmaps"));
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        bool isNumber = false;
        // The id is the part before the first "-": a name such as "120-close.png" gives 120. A
        // name without a number there is skipped.
        const int id = name.section(QLatin1Char('-'), 0, 0).toInt(&isNumber);
        if (isNumber) {
            // With a duplicate id the first file in name order stays, as emplace does not
            // overwrite.
            paths.emplace(id, folder.filePath(name));
        }
    }
    return paths;
}

} // namespace

const std::map<int, QString>& BitmapResourcePaths()
{
    static const std::map<int, QString> paths = ScanBitmapResources();
    return paths;
}

QPixmap LoadBitmapResource(int id)
{
    const auto& paths = BitmapResourcePaths();
    const auto found = paths.find(id);
    return found == paths.end() ? QPixmap() : QPixmap(found->second);
}

QCursor LoadCursorResource(int id, Qt::CursorShape fallback)
{
    const QPixmap image = LoadBitmapResource(id);
    return image.isNull() ? QCursor(fallback) : QCursor(image, image.width() / 2, image.height() / 2);
}

DeferredBitmap::DeferredBitmap(int id)
{
    const auto& paths = BitmapResourcePaths();
    if (const auto found = paths.find(id); found != paths.end()) {
        m_path = found->second;
        m_size = QImageReader(m_path).size();
    }
}

const QPixmap& DeferredBitmap::Pixmap() const
{
    if (!m_pixmap) {
        // A null pixmap is kept as well, so a missing image is not looked for again.
        m_pixmap = m_path.isEmpty() ? QPixmap() : QPixmap(m_path);
    }
    return *m_pixmap;
}
