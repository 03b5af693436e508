#include "ui/logging/CDlgWizardLogSetupPage.h"

#include "controls/BitmapResources.h"
#include "controls/CDpiTools.h"

#include <QKeyEvent>
#include <QPainter>

CDlgWizardLogSetupPage::CDlgWizardLogSetupPage(ILogSetupWizardHost& host, int templateId,
                                               int backgroundBitmapId, QWidget* parent)
    : QWidget(parent), m_host(host), m_templateId(templateId),
      m_background(backgroundBitmapId != 0 ? LoadBitmapResource(backgroundBitmapId) : QPixmap())
{
}

void CDlgWizardLogSetupPage::SetBackgroundBitmap(int bitmapId)
{
    m_background = bitmapId != 0 ? LoadBitmapResource(bitmapId) : QPixmap();
    update();
}

void CDlgWizardLogSetupPage::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_background.isNull()) {
        return;
    }
    QPainter painter(this);
    CDpiTools().DrawScaledBitmap(0, 0, painter, m_background);
}

void CDlgWizardLogSetupPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
