#pragma once
// The common base of the log set-up wizard's pages: a child widget of the frame that works on the
// frame's configuration. The frame hands the configuration once (SetConfigData), calls UpdatePage(0)
// just before it shows the page and UpdatePage(1) when Next leaves it (false keeps the wizard on the
// page, which has shown its own message), and focuses its own Next button unless SetPageFocus put the
// focus on a control. A page paints its background bitmap over its whole area (it is never smaller than
// the bitmap; grown for its texts, the bitmap stretches) and swallows Enter, so that Enter never
// finishes the wizard from a page.

#include <QPixmap>
#include <QWidget>

class CLogConfigurationData_s;
class ILogSetupWizardHost;

class CDlgWizardLogSetupPage : public QWidget
{
    Q_OBJECT

public:
    // The page's template id and background bitmap id (0 for none).
    CDlgWizardLogSetupPage(ILogSetupWizardHost& host, int templateId, int backgroundBitmapId,
                           QWidget* parent = nullptr);

    // The configuration the page edits (owned by the frame).
    virtual void SetConfigData(CLogConfigurationData_s* config) { m_config = config; }
    // 0 fills the controls from the configuration; 1 reads, checks and stores them. True to go on.
    virtual bool UpdatePage(int mode) = 0;
    // True when the page put the focus on one of its controls.
    virtual bool SetPageFocus() { return false; }

    // At least the size of the background picture, and what the page's layout asks.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int TemplateId() const { return m_templateId; }
    CLogConfigurationData_s* Config() const { return m_config; }
    ILogSetupWizardHost& Host() const { return m_host; }

protected:
    // Replaces the background bitmap (0 for none) and repaints.
    void SetBackgroundBitmap(int bitmapId);
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSize PictureSize() const;

    ILogSetupWizardHost& m_host;
    int m_templateId;
    QPixmap m_background;
    CLogConfigurationData_s* m_config = nullptr;
};
