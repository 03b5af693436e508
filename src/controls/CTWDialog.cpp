/*
 * A dialog base that initialises itself once, keeps its controls laid out and paints a composed
 * background. Create, CreateChild, exec and the first show all lead to EnsureCreated, and the
 * sizing and centring methods refuse to work until it has set m_created. Sizes are handled as
 * window sizes including the frame, and every path through SetWindowSize runs the dock and anchor
 * layouts. Background setters only drop the cached picture; the next paint rebuilds it and hands
 * it to the transparent controls as a brush.
 */
#include "controls/CTWDialog.h"

#include "controls/BitmapResources.h"
#include "controls/ControlIds.h"
#include "controls/DefaultButtonRule.h"
#include "controls/DialogBackground.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

// A static local exists from its first use on, so a dialog can register whatever the order of
// static initialisation.
std::vector<CTWDialog*>& DialogList()
{
    static std::vector<CTWDialog*> dialogs;
    return dialogs;
}

// Hands every key press to the dialogs that contain its receiver, innermost first and up to the first
// window, before the receiver sees it.
class PreTranslateFilter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Widgets only, asked first: an event a worker posted to another object is left unread here.
        if (!watched->isWidgetType() || event->type() != QEvent::KeyPress) {
            return false;
        }
        // The original receiver is passed to each dialog on the way up, so that a dialog can judge
        // the focused control and not just its own child.
        for (auto* widget = static_cast<QWidget*>(watched); widget; widget = widget->parentWidget()) {
            if (auto* dialog = qobject_cast<CTWDialog*>(widget);
                dialog && dialog->PreTranslateMessage(static_cast<QWidget*>(watched), event)) {
                return true;
            }
            if (widget->isWindow()) {
                break;
            }
        }
        return false;
    }
};

void InstallPreTranslateFilter()
{
    static PreTranslateFilter* filter = nullptr;
    // One filter on the application serves all dialogs; it belongs to qApp and is deleted with it.
    if (!filter && qApp) {
        filter = new PreTranslateFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace

CTWDialog::CTWDialog(QWidget* parent) : QDialog(parent), m_rememberedParent(parent)
{
    DialogList().push_back(this);
    InstallPreTranslateFilter();
    KeepEnterOnDefaultButton(this);
}

CTWDialog::~CTWDialog()
{
    auto& dialogs = DialogList();
    const auto found = std::find(dialogs.begin(), dialogs.end(), this);
    if (found != dialogs.end()) {
        dialogs.erase(found);
    }
}

const std::vector<CTWDialog*>& CTWDialog::GetDialogList()
{
    return DialogList();
}

bool CTWDialog::Create(QWidget* parent)
{
    // Stored before EnsureCreated, because OnInitDialog takes the icon and the centring target
    // from it. Qt hides a widget whose parent is set, so the caller still has to show the dialog.
    m_rememberedParent = parent;
    setParent(parent, windowFlags() | Qt::Dialog);
    return EnsureCreated();
}

bool CTWDialog::CreateChild(QWidget* parent)
{
    m_rememberedParent = parent;
    // The plain Widget flag embeds the dialog in its parent, so it has no frame and its position
    // is relative to that parent.
    setParent(parent, Qt::Widget);
    return EnsureCreated();
}

int CTWDialog::exec()
{
    // A failed initialisation ends the call as Rejected without showing the dialog.
    if (!EnsureCreated()) {
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

bool CTWDialog::EnsureCreated()
{
    if (m_created) {
        return true;
    }
    // Set before OnInitDialog, since the sizing and centring called from there would otherwise
    // return false. It also stops a nested call from initialising twice. After a failure it is
    // cleared, and the next attempt runs OnInitDialog again.
    m_created = true;
    const bool initialised = OnInitDialog();
    if (!initialised) {
        m_created = false;
    }
    return initialised;
}

bool CTWDialog::OnInitDialog()
{
    // Without a parent neither centring is tried here, not even the one over the main window.
    if (m_rememberedParent) {
        setWindowIcon(m_rememberedParent->windowIcon());
        if (m_centerOverMainWindow) {
            CenterOverMainWindow();
        } else if (m_centerOverParent) {
            CenterOverParent();
        }
    }
    return true;
}

bool CTWDialog::SizeToBackground()
{
    if (!m_created || m_backgroundBitmap.isNull()) {
        return false;
    }
    return SetClientSize(m_backgroundBitmap.width(), m_backgroundBitmap.height());
}

bool CTWDialog::SizeWidthToBackground()
{
    if (!m_created) {
        return false;
    }
    // Without a bitmap the width stays as it is, but the size limits and layouts are still
    // applied.
    const int newWidth = m_backgroundBitmap.isNull() ? width() : m_backgroundBitmap.width();
    return SetClientSize(newWidth, height());
}

bool CTWDialog::SizeHeightToBackground()
{
    if (!m_created) {
        return false;
    }
    return SetClientSize(width(), m_backgroundBitmap.height());
}

QSize CTWDialog::FrameExtra() const
{
    if (!isWindow()) {
        return QSize(0, 0);
    }
    // A client area of 400 x 300 in a frame of 416 x 339 gives 16 x 39. Until the window system
    // has added a frame both rectangles agree and the result is zero.
    const QRect frame = frameGeometry();
    return QSize(std::max(0, frame.width() - width()), std::max(0, frame.height() - height()));
}

bool CTWDialog::SetClientSize(int cx, int cy)
{
    if (!m_created) {
        return false;
    }
    // The frame is added here and taken off again in SetWindowSize, so that the track limits are
    // compared with the whole window: 400 + 16 = 416 is checked, then 416 - 16 = 400 is set.
    const QSize extra = FrameExtra();
    return SetWindowSize(cx + extra.width(), cy + extra.height());
}

bool CTWDialog::SetWindowRect(const QRect& rect)
{
    if (!m_created) {
        return false;
    }
    // For a window, move() places the frame's corner; for an embedded dialog the point is in the
    // parent's coordinates.
    move(rect.topLeft());
    return SetWindowSize(rect.width(), rect.height());
}

bool CTWDialog::CenterOverParent()
{
    return m_created && m_rememberedParent && CenterOverWindow(m_rememberedParent);
}

bool CTWDialog::CenterOverMainWindow()
{
    QWidget* mainWindow = GetMainWindow();
    return m_created && mainWindow && CenterOverWindow(mainWindow);
}

bool CTWDialog::CenterOverWindow(QWidget* target)
{
    if (!m_created || !target) {
        return false;
    }
    // An embedded target has no frame of its own, so its rectangle is taken to screen coordinates.
    const QRect targetRect = target->isWindow() ? target->frameGeometry()
                                                : QRect(target->mapToGlobal(QPoint(0, 0)), target->size());
    const QSize own = GetWindowSize();
    // A dialog 300 wide over a target at 100 and 800 wide lands at 100 + (400 - 150) = 350. One at
    // least as large as its target lines up with the target's left or top edge, which keeps its
    // own top left corner from moving out beyond it.
    const int x = targetRect.width() > own.width()
                      ? targetRect.left() + (targetRect.width() / 2 - own.width() / 2)
                      : targetRect.left();
    const int y = targetRect.height() > own.height()
                      ? targetRect.top() + (targetRect.height() / 2 - own.height() / 2)
                      : targetRect.top();
    QPoint origin(x, y);
    // An embedded dialog is placed in its parent's coordinates, so the screen position is
    // converted first.
    if (IsChildOfParent()) {
        origin = parentWidget()->mapFromGlobal(origin);
    }
    return SetWindowRect(QRect(origin, own));
}

QSize CTWDialog::ClampToTrackSizes(QSize size) const
{
    // A size with either side at zero or below counts as no limit. The maximum is applied last and
    // wins if the two contradict each other.
    if (!m_minTrackSize.isEmpty()) {
        size = size.expandedTo(m_minTrackSize);
    }
    if (!m_maxTrackSize.isEmpty()) {
        size = size.boundedTo(m_maxTrackSize);
    }
    return size;
}

bool CTWDialog::SetWindowSize(int cx, int cy)
{
    if (!m_created) {
        return false;
    }
    const QSize size = ClampToTrackSizes(QSize(cx, cy));
    if (size.width() == 0 || size.height() == 0) {
        return false;
    }
    const QSize extra = FrameExtra();
    // resize() takes the client size, so the frame comes off the window size.
    resize(size.width() - extra.width(), size.height() - extra.height());
    // Called directly because Qt holds back the resize event of a hidden widget until it is shown.
    RunLayouts();
    update();
    return true;
}

bool CTWDialog::SetClientSizeScaled(int cx, int cy)
{
    if (!m_created) {
        return false;
    }
    // The track limits apply to the unscaled client size here, before the dpi factor.
    const QSize clamped = ClampToTrackSizes(QSize(cx, cy));
    if (clamped.width() == 0 || clamped.height() == 0) {
        return false;
    }
    const QSize extra = FrameExtra();
    // The factor covers frame and client together: a width of 400 with a frame of 16 at factor 1.5
    // gives a window of 624 and a client width of 608.
    const int windowWidth = int(std::trunc((extra.width() + clamped.width()) * m_dpi.GetFactorX()));
    const int windowHeight = int(std::trunc((extra.height() + clamped.height()) * m_dpi.GetFactorY()));
    resize(windowWidth - extra.width(), windowHeight - extra.height());
    update();
    return true;
}

bool CTWDialog::HasCustomBackground() const
{
    // Any one of these makes paintEvent draw the cached picture; with none of them QDialog paints
    // itself.
    return m_backgroundColor || !m_backgroundBitmap.isNull() || m_buttonBand || m_gradient;
}

void CTWDialog::ReleaseCachedPicture()
{
    // A null picture is the sign for paintEvent to build a new one, so whatever changes the
    // background must come through here.
    m_cachedPicture = QPixmap();
}

bool CTWDialog::SetBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    ReleaseCachedPicture();
    update();
    return true;
}

bool CTWDialog::SetBackgroundBitmap(int bitmapId)
{
    // The same bitmap is not loaded twice. A failed load drops the earlier bitmap and stores id 0,
    // so asking for that id again tries once more.
    if (bitmapId == m_backgroundBitmapId && !m_backgroundBitmap.isNull()) {
        return true;
    }
    m_backgroundBitmap = LoadBitmapResource(bitmapId);
    m_backgroundBitmapId = m_backgroundBitmap.isNull() ? 0 : bitmapId;
    ReleaseCachedPicture();
    update();
    return !m_backgroundBitmap.isNull();
}

void CTWDialog::ClearBackgroundBitmap()
{
    m_backgroundBitmap = QPixmap();
    m_backgroundBitmapId = 0;
    ReleaseCachedPicture();
    update();
}

void CTWDialog::SetGradient(bool on)
{
    m_gradient = on;
    ReleaseCachedPicture();
    update();
}

void CTWDialog::ShowButtonBand()
{
    if (!m_buttonBand) {
        m_buttonBand = true;
        ReleaseCachedPicture();
    }
    update();
}

void CTWDialog::PlaceInButtonBand(int controlId, int offset, int margin)
{
    QWidget* control = FindControl<QWidget>(this, controlId);
    // A control that is missing, has no size or is taller than the band is left where it is.
    if (!m_created || !control || control->width() == 0 || control->height() < 1 ||
        control->height() > kButtonBandHeight) {
        return;
    }
    // Offset and margin are given for 96 dpi: at factor 1.25 the dpi is 120, and an offset of 8
    // becomes 10.
    const int dpi = int(std::lround(m_dpi.GetFactorX() * 96.0));
    const int scaledOffset = MulDiv(dpi, offset, 96);
    const int scaledMargin = MulDiv(dpi, margin, 96);
    PixelRect rect = ClientRectOf(control);
    const int w = rect.Width();
    const int h = rect.Height();
    const int clientBottom = height();
    // An offset of zero or more puts the control's top that far above the band's centre line. A
    // negative one centres the control on the line: with a height of 25 its top is int(12.5) = 12
    // above it.
    rect.top = scaledOffset >= 0 ? clientBottom - kButtonBandCentre - scaledOffset
                                 : clientBottom - kButtonBandCentre - int(std::trunc(h * 0.5));
    rect.bottom = rect.top + h;
    // The margin counts from the right edge; one that is negative or not smaller than the dialog's
    // width keeps the horizontal position.
    if (scaledMargin >= 0 && scaledMargin < width()) {
        rect.right = width() - scaledMargin;
        rect.left = rect.right - w;
    }
    MoveToClientRect(control, rect);
}

void CTWDialog::AddTransparentControlId(int controlId)
{
    m_transparentIds.append(controlId);
    // Takes effect at once if a picture is cached; otherwise the control gets its brush when the
    // picture is built.
    ApplyTransparentBackgrounds();
}

bool CTWDialog::AddAnchor(QWidget* control, int left, int top, int right, int bottom)
{
    if (!control) {
        return false;
    }
    // Four negative distances mean no anchor, which counts as success though nothing is stored.
    if (left < 0 && top < 0 && right < 0 && bottom < 0) {
        return true;
    }
    AnchorDistances distances;
    distances.left = left;
    distances.top = top;
    distances.right = right;
    distances.bottom = bottom;
    // The control's size at this moment is kept and handed to each later layout, so give the
    // control its intended size before anchoring it.
    m_anchors.push_back({control, distances, control->size()});
    RunAnchorLayout();
    return true;
}

void CTWDialog::AddDockGroup(const QList<QWidget*>& controls, uint32_t side)
{
    DockGroup group;
    group.side = side;
    for (QWidget* control : controls) {
        group.controls.append(control);
    }
    // No layout runs here; the group is placed at the next resize or SetWindowSize call.
    m_dockGroups.push_back(group);
}

void CTWDialog::SetMinTrackSize(QSize size)
{
    m_minTrackSize = size;
    const QSize extra = FrameExtra();
    // The limit is stored for the whole window, while Qt's minimum is for the client area, so the
    // frame is subtracted. An empty size lifts the limit.
    setMinimumSize(size.isEmpty() ? QSize(0, 0) : size - extra);
}

void CTWDialog::SetMaxTrackSize(QSize size)
{
    m_maxTrackSize = size;
    const QSize extra = FrameExtra();
    setMaximumSize(size.isEmpty() ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : size - extra);
}

void CTWDialog::HideDialog()
{
    // Frees the picture while the dialog is hidden; the next paint builds it again.
    ReleaseCachedPicture();
    hide();
}

void CTWDialog::ShowDialog()
{
    show();
    ReleaseCachedPicture();
    update();
}

bool CTWDialog::IsDialogVisible() const
{
    return m_created && isVisible();
}

QSize CTWDialog::GetBackgroundSize() const
{
    return m_backgroundBitmap.isNull() ? size() : m_backgroundBitmap.size();
}

QSize CTWDialog::GetClientSize() const
{
    return size();
}

QSize CTWDialog::GetWindowSize() const
{
    return size() + FrameExtra();
}

bool CTWDialog::IsChildOfParent() const
{
    return !isWindow() && m_rememberedParent && parentWidget() == m_rememberedParent;
}

QWidget* CTWDialog::GetMainWindow()
{
    // The first QMainWindow that Qt lists is taken; the result is null when there is none.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget)) {
            return widget;
        }
    }
    return nullptr;
}

namespace {

bool IsEditableMultiLineText(const QWidget* widget)
{
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
        // A read-only view has no use for Enter, so it is treated like any other control.
        return !rich->isReadOnly();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        return !plain->isReadOnly();
    }
    return false;
}

} // namespace

bool CTWDialog::PreTranslateMessage(QWidget* receiver, QEvent* event)
{
    // True means the key is swallowed before its receiver sees it. QDialog would answer Escape by
    // closing and Enter by pressing the default button, which would make an embedded page vanish
    // or act unasked.
    if (event->type() != QEvent::KeyPress || !(IsEmbedded() || m_swallowKeys)) {
        return false;
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
        return true;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // The editor sits inside a text view's viewport; its parent is the view itself.
    return enter && !IsEditableMultiLineText(receiver) && !IsEditableMultiLineText(receiver->parentWidget());
}

PixelRect CTWDialog::ClientRectOf(const QWidget* control) const
{
    // The control may sit deeper inside the dialog; mapTo requires this dialog to be one of its
    // ancestors.
    const QPoint origin =
        control->parentWidget() == this ? control->pos() : control->mapTo(this, QPoint(0, 0));
    return PixelRect::FromQRect(QRect(origin, control->size()));
}

void CTWDialog::MoveToClientRect(QWidget* control, const PixelRect& rect)
{
    QRect target = rect.ToQRect();
    // setGeometry works in the coordinates of the direct parent, so the corner is mapped back from
    // the dialog's.
    if (control->parentWidget() != this && control->parentWidget()) {
        target.moveTopLeft(control->parentWidget()->mapFrom(this, target.topLeft()));
    }
    control->setGeometry(target);
}

void CTWDialog::RunLayouts()
{
    // Docking goes first, so a control that is both docked and anchored is anchored from its
    // docked place.
    RunDockLayout();
    RunAnchorLayout();
}

void CTWDialog::RunDockLayout()
{
    if (m_dockGroups.empty()) {
        return;
    }
    std::vector<DockGroupExtent> extents;
    for (const DockGroup& group : m_dockGroups) {
        DockGroupExtent extent;
        extent.side = group.side;
        // The first control stands for the whole group. A group without one still adds an entry,
        // because the targets below are matched to the groups by index.
        if (!group.controls.isEmpty() && group.controls.first()) {
            extent.extent = ClientRectOf(group.controls.first());
        }
        extents.push_back(extent);
    }
    const auto targets = ComputeDockLayout(PixelRect::FromQRect(rect()), extents);
    for (size_t i = 0; i < m_dockGroups.size(); ++i) {
        if (!targets[i]) {
            continue;
        }
        // All controls of a group get the same rectangle and so lie on top of each other; deleted
        // ones have become null and are skipped.
        for (const QPointer<QWidget>& control : m_dockGroups[i].controls) {
            if (control) {
                MoveToClientRect(control, *targets[i]);
            }
        }
    }
}

void CTWDialog::RunAnchorLayout()
{
    const PixelRect client = PixelRect::FromQRect(rect());
    for (const Anchor& anchor : m_anchors) {
        if (!anchor.control) {
            continue;
        }
        const PixelRect current = ClientRectOf(anchor.control);
        const PixelRect target = ComputeAnchoredRect(current, client, anchor.distances, anchor.anchoredSize);
        // Skipping unchanged rectangles avoids needless move and resize events.
        if (target != current) {
            MoveToClientRect(anchor.control, target);
        }
    }
}

bool CTWDialog::IsTransparentControl(const QWidget* control) const
{
    return HasTransparentStyle(control) || m_transparentIds.contains(GetControlId(control));
}

void CTWDialog::ApplyTransparentBackgrounds()
{
    const bool patterned = HasCustomBackground() && !m_cachedPicture.isNull();
    for (QWidget* control : findChildren<QWidget*>()) {
        if (!IsTransparentControl(control)) {
            continue;
        }
        if (!patterned) {
            // The property marks the controls whose palette was replaced below, so that only those
            // are reset and palettes set elsewhere survive.
            if (control->property("dialogPattern").toBool()) {
                control->setPalette(QPalette());
                control->setProperty("dialogPattern", false);
            }
            continue;
        }
        // One brush made from the cached picture, aligned to where the control sits in the dialog.
        QBrush pattern(m_cachedPicture);
        // For a control at (30, 40) the brush is shifted by (-30, -40), so the control's own
        // corner shows picture pixel (30, 40) and the pattern runs on without a seam.
        const QPoint origin = control->mapTo(this, QPoint(0, 0));
        pattern.setTransform(QTransform::fromTranslate(-origin.x(), -origin.y()));
        QPalette palette = control->palette();
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
            palette.setBrush(role, pattern);
        }
        control->setPalette(palette);
        control->setAutoFillBackground(false);
        control->setProperty("dialogPattern", true);
    }
}

void CTWDialog::RebuildCachedPicture()
{
    ReleaseCachedPicture();
    // The picture stays null for an empty dialog, and paintEvent then leaves the painting to
    // QDialog.
    if (width() <= 0 || height() <= 0) {
        return;
    }
    QPixmap picture(size());
    QPainter painter(&picture);
    // Painted from back to front: gradient or colour, then the bitmap stretched over the whole
    // dialog, then the button band. The gradient takes the place of a set colour.
    if (m_gradient) {
        PaintDialogGradient(painter, width(), height());
    } else {
        painter.fillRect(rect(), m_backgroundColor ? *m_backgroundColor : palette().color(QPalette::Window));
    }
    if (!m_backgroundBitmap.isNull()) {
        painter.drawPixmap(rect(), m_backgroundBitmap);
    }
    if (m_buttonBand) {
        PaintButtonBand(painter, width(), height());
    }
    // Ended before the assignment, as Qt makes a full copy of a pixmap that is still being painted
    // on.
    painter.end();
    m_cachedPicture = picture;
    ApplyTransparentBackgrounds();
}

bool CTWDialog::event(QEvent* event)
{
    // A control added after the picture was built would otherwise lack its brush until the next
    // rebuild.
    if (event->type() == QEvent::ChildPolished && !m_cachedPicture.isNull()) {
        ApplyTransparentBackgrounds();
    }
    return QDialog::event(event);
}

void CTWDialog::paintEvent(QPaintEvent* event)
{
    if (!HasCustomBackground()) {
        QDialog::paintEvent(event);
        return;
    }
    // The size check catches every resize, which is why resizeEvent does not have to drop the
    // picture.
    if (m_cachedPicture.isNull() || m_cachedPicture.size() != size()) {
        RebuildCachedPicture();
    }
    if (m_cachedPicture.isNull()) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_cachedPicture);
}

void CTWDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Laying out for the minimised size would squeeze the controls for nothing.
    if (windowState() & Qt::WindowMinimized) {
        return;
    }
    RunLayouts();
    update();
}

void CTWDialog::showEvent(QShowEvent* event)
{
    // Covers a dialog shown directly, without Create or exec; the centring below needs m_created
    // to be set.
    EnsureCreated();
    QDialog::showEvent(event);
    // Centred again now that the dialog has the size its texts give it: the centring of the
    // initialisation saw the size before the layout.
    if (isWindow() && !event->spontaneous()) {
        // Show events from the window system, such as a restore from the minimised state, do not
        // get here, so a dialog the user has moved stays where it is.
        if (m_centerOverMainWindow) {
            CenterOverMainWindow();
        } else if (m_centerOverParent) {
            CenterOverParent();
        }
    }
    update();
}

void CTWDialog::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    // A refused close leaves the dialog open, so it must keep its background and limits.
    if (!event->isAccepted()) {
        return;
    }
    // A dialog that is opened again starts without these.
    ClearBackgroundBitmap();
    m_backgroundColor.reset();
    m_transparentIds.clear();
    // An empty size lifts the limit. Anchors, dock groups, gradient and button band are kept, and
    // m_created stays set, so showing the dialog again does not run OnInitDialog a second time.
    SetMinTrackSize(QSize());
    SetMaxTrackSize(QSize());
}
