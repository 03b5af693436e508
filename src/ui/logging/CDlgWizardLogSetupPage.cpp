/*
 * Gives the wizard pages a common background picture, which also sets their least size, and keeps
 * the Enter keys from reaching the frame.
 */
#include "ui/logging/CDlgWizardLogSetupPage.h"

#include "controls/BitmapResources.h"
#include "controls/CDpiTools.h"

#include <QKeyEvent>
#include <QPainter>

CDlgWizardLogSetupPage::CDlgWizardLogSetupPage(ILogSetupWizardHost& host, int templateId,
                                               int backgroundBitmapId, QWidget* parent)
    : QWidget(parent), m_host(host), m_templateId(templateId)
{
    SetBackgroundBitmap(backgroundBitmapId);
}

// The new picture may differ in size, so the layout is told to ask for the size hints again
// besides the repaint.
void CDlgWizardLogSetupPage::SetBackgroundBitmap(int bitmapId)
{
    m_background = bitmapId != 0 ? LoadBitmapResource(bitmapId) : QPixmap();
    updateGeometry();
    update();
}

// Scaled for the screen's resolution. Without a picture the size is 0 by 0, which leaves the hints
// it expands unchanged.
QSize CDlgWizardLogSetupPage::PictureSize() const
{
    return m_background.isNull() ? QSize(0, 0) : CDpiTools().ScaleSize(m_background.size());
}

QSize CDlgWizardLogSetupPage::sizeHint() const
{
    return QWidget::sizeHint().expandedTo(PictureSize());
}

QSize CDlgWizardLogSetupPage::minimumSizeHint() const
{
    return QWidget::minimumSizeHint().expandedTo(PictureSize());
}

void CDlgWizardLogSetupPage::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_background.isNull()) {
        return;
    }
    // A page that grew for its texts stretches its picture, so that no control stands outside it.
    QPainter painter(this);
    painter.drawPixmap(rect(), m_background);
}

void CDlgWizardLogSetupPage::keyPressEvent(QKeyEvent* event)
{
    // Accepting the event stops Qt from passing it to the parent; Key_Enter is the keypad's key.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
