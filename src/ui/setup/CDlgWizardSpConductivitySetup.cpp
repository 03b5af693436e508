/*
 * Builds a page of seven radio buttons over a stretched bitmap. The constructor makes the layout
 * first, then the prompt, then each radio through AddMethod, which appends to that layout, so the
 * order of the calls is the order on the page. The picture is loaded once at construction and
 * paintEvent draws it at each repaint; Qt paints child widgets after their parent, so the prompt
 * and the radios stand on top of it.
 */
#include "ui/setup/CDlgWizardSpConductivitySetup.h"

#include "controls/BitmapResources.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"

#include <QButtonGroup>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

CDlgWizardSpConductivitySetup::CDlgWizardSpConductivitySetup(QWidget* parent)
    : QWidget(parent), m_background(LoadBitmapResource(kBackgroundBitmap))
{
    auto* layout = new QVBoxLayout(this);
    m_prompt = new CLabel(this);
    m_prompt->setText(ProgramTextString(u"Select the specific conductivity compensation method:"));
    m_prompt->SetTransparent(true);
    SetControlId(m_prompt, kPromptLabel);
    layout->addWidget(m_prompt);

    // The group keeps the radios exclusive and takes no place in the layout; the page owns it as
    // its parent.
    auto* methods = new QButtonGroup(this);
    QRadioButton* standard = AddMethod(u"Standard Method", kStandardMethod, true);
    standard->setChecked(true);
    methods->addButton(standard);
    methods->addButton(AddMethod(u"Fresh Water (less than 1000 ppm)", kFreshWater, false));
    methods->addButton(AddMethod(u"Slightly saline water (1001 - 3000 ppm)", kSlightlySaline, false));
    methods->addButton(AddMethod(u"Moderately saline water (3001 - 10000 ppm)", kModeratelySaline, false));
    methods->addButton(AddMethod(u"Highly saline water (10001 - 35000 ppm)", kHighlySaline, false));
    methods->addButton(AddMethod(u"Ocean water (greater than 35000 ppm)", kOceanWater, false));
    methods->addButton(AddMethod(u"Customized compensation curve", kCustomizedCurve, false));
    layout->addStretch(1);
}

// Needs the constructor's layout to be in place, since it appends through layout(). The page owns
// the button; the pointer is returned so that the caller can check it or put it into the group.
QRadioButton* CDlgWizardSpConductivitySetup::AddMethod(const char16_t* text, int id, bool offered)
{
    auto* method = new QRadioButton(ProgramTextString(text), this);
    SetControlId(method, id);
    method->setEnabled(offered);
    // The radios show the page's background.
    method->setAttribute(Qt::WA_TranslucentBackground);
    method->setAutoFillBackground(false);
    layout()->addWidget(method);
    return method;
}

void CDlgWizardSpConductivitySetup::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Without a picture the page keeps the plain background that the base class leaves.
    if (m_background.isNull()) {
        return;
    }
    // Inside the log set-up wizard the page takes the wizard's size: its picture stretches to it, so
    // that no text stands outside it.
    QPainter painter(this);
    painter.drawPixmap(rect(), m_background);
}
