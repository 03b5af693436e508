#pragma once
// The program's own base of dialogs and embedded dialog pages: a painted background (face colour, a
// solid colour, the vertical gradient or a stretched bitmap, plus the shaded button band), cached per
// client size; child controls that show that background through; dock groups and edge anchors that run
// on every resize; track sizes; sizing and centring; Enter and Escape swallowed in embedded pages.
// User-interface thread only.

#include "controls/CDpiTools.h"
#include "controls/DialogLayouts.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QPointer>

#include <optional>
#include <vector>

class CTWDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CTWDialog(QWidget* parent = nullptr);
    ~CTWDialog() override;

    // Makes the dialog's window: Create as a window owned by the parent (modeless), CreateChild as a
    // page embedded in the parent. Both run OnInitDialog and return its answer; exec() runs it too.
    bool Create(QWidget* parent);
    bool CreateChild(QWidget* parent);
    int exec() override;
    bool HasWindow() const { return m_created; }
    // An embedded page (the platform's DS_CONTROL): Enter and Escape do not end it.
    bool IsEmbedded() const { return m_created && !isWindow(); }

    virtual bool SizeToBackground();
    virtual bool SizeWidthToBackground();
    virtual bool SizeHeightToBackground();
    virtual bool SetClientSize(int cx, int cy);
    // The rectangle in the parent's client coordinates for an embedded page, on the screen otherwise.
    virtual bool SetWindowRect(const QRect& rect);
    virtual bool CenterOverParent();
    virtual bool CenterOverMainWindow();
    virtual bool CenterOverWindow(QWidget* target);
    // Clamps to the track sizes; FALSE for a 0 width or height. Runs the dock and anchor layouts.
    virtual bool SetWindowSize(int cx, int cy);
    bool SetClientSizeScaled(int cx, int cy);

    bool SetBackgroundColor(const QColor& color);
    // TRUE at once when that id is already loaded; FALSE (and no bitmap) when it does not load.
    bool SetBackgroundBitmap(int bitmapId);
    void ClearBackgroundBitmap();
    void SetGradient(bool on);
    void ShowButtonBand();
    // Puts a control of height 1..57 into the button band: offset (96-dpi pixels) down from the band's
    // centre line, or centred on it for a negative offset; margin from the right edge, or the x kept.
    void PlaceInButtonBand(int controlId, int offset, int margin);

    // Controls besides those with the transparent style that show the background through.
    void AddTransparentControlId(int controlId);
    // FALSE for a null control; TRUE without recording when every distance is negative.
    bool AddAnchor(QWidget* control, int left, int top, int right, int bottom);
    // The first control gives the group's extent; side as DockSide.
    void AddDockGroup(const QList<QWidget*>& controls, uint32_t side);
    // Window sizes; an empty size removes the limit.
    void SetMinTrackSize(QSize size);
    void SetMaxTrackSize(QSize size);
    // Enter and Escape swallowed even in a dialog that is not embedded.
    void SetSwallowKeys(bool on) { m_swallowKeys = on; }
    void SetCenterOverParent(bool on) { m_centerOverParent = on; }
    void SetCenterOverMainWindow(bool on) { m_centerOverMainWindow = on; }

    void HideDialog();
    void ShowDialog();
    bool IsDialogVisible() const;

    QSize GetBackgroundSize() const;
    QSize GetClientSize() const;
    QSize GetWindowSize() const;
    bool IsChildOfParent() const;
    bool GetCenterOverParent() const { return m_centerOverParent; }
    bool GetCenterOverMainWindow() const { return m_centerOverMainWindow; }
    const CDpiTools& Dpi() const { return m_dpi; }

    // The program's main window (the first top-level main window), or null.
    static QWidget* GetMainWindow();
    // Every live dialog, oldest first.
    static const std::vector<CTWDialog*>& GetDialogList();

    // Sees every key press for this dialog or its controls before the receiver does, innermost dialog
    // first; TRUE consumes it. An embedded page swallows Enter and Escape, except Enter typed into an
    // editable multi-line text.
    virtual bool PreTranslateMessage(QWidget* receiver, QEvent* event);

protected:
    // Runs once, when the window is made: copies the parent's icon and centres the dialog.
    virtual bool OnInitDialog();
    void RunLayouts();

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Anchor
    {
        QPointer<QWidget> control;
        AnchorDistances distances;
        QSize anchoredSize;
    };
    struct DockGroup
    {
        QList<QPointer<QWidget>> controls;
        uint32_t side = kDockFill;
    };

    bool EnsureCreated();
    bool HasCustomBackground() const;
    void ReleaseCachedPicture();
    void RebuildCachedPicture();
    void ApplyTransparentBackgrounds();
    bool IsTransparentControl(const QWidget* control) const;
    PixelRect ClientRectOf(const QWidget* control) const;
    void MoveToClientRect(QWidget* control, const PixelRect& rect);
    void RunDockLayout();
    void RunAnchorLayout();
    QSize FrameExtra() const;
    QSize ClampToTrackSizes(QSize size) const;

    QPixmap m_backgroundBitmap;
    int m_backgroundBitmapId = 0;
    QPixmap m_cachedPicture;
    std::optional<QColor> m_backgroundColor;
    QList<int> m_transparentIds;
    std::vector<DockGroup> m_dockGroups;
    std::vector<Anchor> m_anchors;
    CDpiTools m_dpi;
    QSize m_minTrackSize;
    QSize m_maxTrackSize;
    bool m_buttonBand = false;
    bool m_gradient = false;
    bool m_swallowKeys = false;
    bool m_centerOverParent = true;
    bool m_centerOverMainWindow = false;
    bool m_created = false;
    QPointer<QWidget> m_rememberedParent;
};
