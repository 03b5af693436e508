/*
 * Gives pop-up dialogs their shared look by an event filter that paints the background ahead of
 * the dialog's own painting, and by settings made once on the controls found at that time.
 * AddPopupFoot rebuilds the dialog's layout into the content above and a banner with the buttons
 * below, then calls Apply itself. Each Apply creates and installs another skin, so one of the two
 * calls is enough for a dialog.
 */
#include "controls/PopupSkin.h"

#include "controls/BitmapResources.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CDpiTools.h"
#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/DefaultButtonRule.h"
#include "controls/WidgetTexts.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kOkToolTipText = 41;
constexpr uint32_t kCancelToolTipText = 42;

} // namespace

CPopupSkin::CPopupSkin(QDialog* dialog)
    : QObject(dialog), m_background(LoadBitmapResource(kPopupBackgroundBitmap))
{
}

CPopupSkin* CPopupSkin::Apply(QDialog* dialog, CBitmapButtonEx* ok, CBitmapButtonEx* cancel,
                              CImageExt* banner)
{
    if (!dialog) {
        return nullptr;
    }
    auto* skin = new CPopupSkin(dialog);
    dialog->installEventFilter(skin);
    KeepEnterOnDefaultButton(dialog);
    if (ok) {
        ok->LoadBitmaps(396, 397, 396, 395, 0);
        ok->SetToolTipText(MessageText(kOkToolTipText), true);
    }
    if (cancel) {
        cancel->LoadBitmaps(274, 275, 274, 272, 0);
        cancel->SetToolTipText(MessageText(kCancelToolTipText), true);
    }
    if (banner) {
        banner->SetBitmapResource(kPopupBannerBitmap);
    }
    // The search goes through nested children too, but finds just those that exist now; controls
    // added later keep their own background setting.
    for (CLabel* label : dialog->findChildren<CLabel*>()) {
        label->SetTransparent(true);
    }
    for (QWidget* check : dialog->findChildren<QCheckBox*>()) {
        check->setAutoFillBackground(false);
    }
    for (QWidget* radio : dialog->findChildren<QRadioButton*>()) {
        radio->setAutoFillBackground(false);
    }
    dialog->update();
    return skin;
}

bool CPopupSkin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        auto* dialog = static_cast<QWidget*>(watched);
        QPainter painter(dialog);
        const QSize scaled = m_dpi.ScaleSize(m_background.size());
        // Both sides must fit: with a scaled picture of 750 x 450, a dialog of 700 x 460 gets it
        // stretched, while one of 700 x 440 takes the unstretched branch.
        if (dialog->width() <= scaled.width() && dialog->height() <= scaled.height()) {
            m_dpi.DrawScaledBitmap(0, 0, painter, m_background);
        } else {
            // A dialog that its texts make larger than the picture: the gradient is stretched over it all.
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(dialog->rect(), m_background);
        }
    }
    // False lets the dialog handle the event as well; the painter is gone by then, as a widget
    // takes one painter at a time.
    return false;
}

PopupFoot AddPopupFoot(QDialog* dialog, QBoxLayout* layout, bool withCancel)
{
    // What the dialog laid out keeps its margins; the band runs along the whole bottom edge, with OK and
    // Cancel on it, so that nothing of it shows as a strip of its own under the buttons.
    const QMargins margins = layout->contentsMargins();
    auto* content = new QVBoxLayout;
    content->setContentsMargins(margins.left(), 0, margins.right(), 0);
    while (layout->count() > 0) {
        // Read before takeAt, which drops the stretch along with the item; index 0 is right each
        // time because the remaining items move up.
        const int stretch = layout->stretch(0);
        QLayoutItem* item = layout->takeAt(0);
        if (QLayout* child = item->layout()) {
            content->addLayout(child, stretch);
        } else {
            content->addItem(item);
            content->setStretch(content->count() - 1, stretch);
        }
    }
    layout->setContentsMargins(0, margins.top(), 0, 0);
    layout->addLayout(content, 1);

    auto* banner = new CImageExt(dialog);
    SetControlId(banner, kPopupBannerBitmap);
    auto* buttons = new QHBoxLayout(banner);
    buttons->setContentsMargins(margins.left(), 0, margins.right(), 0);
    buttons->addStretch(1);
    auto* ok = new CBitmapButtonEx(banner);
    SetControlId(ok, kIdOk);
    buttons->addWidget(ok);
    CBitmapButtonEx* cancel = nullptr;
    if (withCancel) {
        cancel = new CBitmapButtonEx(banner);
        SetControlId(cancel, kIdCancel);
        buttons->addWidget(cancel);
    }
    layout->addWidget(banner);
    CPopupSkin::Apply(dialog, ok, cancel, banner);
    // Comes after Apply, which gives the banner its picture, and pins the height it has then, so
    // the layout's spare height goes to the content.
    banner->setFixedHeight(banner->height());
    return {ok, cancel, banner};
}
