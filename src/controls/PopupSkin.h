#pragma once
// The skin that every pop-up dialog shares: background 251 painted scaled by the screen factors, the
// bottom banner picture 1857, OK and Cancel as bitmap buttons with their tooltips, Enter on OK (see
// DefaultButtonRule.h), and every label and check or radio button showing the background through.

#include "controls/CDpiTools.h"

#include <QObject>
#include <QPixmap>

class CBitmapButtonEx;
class CImageExt;
class QBoxLayout;
class QDialog;

inline constexpr int kPopupBackgroundBitmap = 251;
inline constexpr int kPopupBannerBitmap = 1857;

class CPopupSkin : public QObject
{
    Q_OBJECT

public:
    // Skins the dialog (the skin lives as long as it). Any of the three controls may be null.
    static CPopupSkin* Apply(QDialog* dialog, CBitmapButtonEx* ok, CBitmapButtonEx* cancel,
                             CImageExt* banner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CPopupSkin(QDialog* dialog);

    CDpiTools m_dpi;
    QPixmap m_background;
};

// The foot of a pop-up, added to the dialog's layout (which should hold all else by then): the banner
// along the whole bottom edge with OK and Cancel on it at the right (ids kIdOk and kIdCancel; Cancel
// null without it); the dialog is skinned with them.
struct PopupFoot
{
    CBitmapButtonEx* ok;
    CBitmapButtonEx* cancel;
    CImageExt* banner;
};
PopupFoot AddPopupFoot(QDialog* dialog, QBoxLayout* layout, bool withCancel = true);
