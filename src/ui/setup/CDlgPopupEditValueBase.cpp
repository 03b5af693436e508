/*
 * Builds the shared part of the value entry dialogs: the constructor sets the title and width, and
 * a derived dialog calls AddPowerOnDefaultFoot once its own rows are in the layout. Until that
 * call OkButton() returns null.
 */
#include "ui/setup/CDlgPopupEditValueBase.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/ControlIds.h"
#include "controls/LostLineDialogs.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"

#include <QCheckBox>
#include <QString>
#include <QVBoxLayout>

CDlgPopupEditValueBase::CDlgPopupEditValueBase(const QString& title, QWidget* parent) : QDialog(parent)
{
    CloseWithLostLine(*this);
    setWindowTitle(title);
    setMinimumWidth(WindowTitleWidth(title));
}

void CDlgPopupEditValueBase::AddPowerOnDefaultFoot(QVBoxLayout* layout)
{
    m_powerOnDefaultBox = new QCheckBox(ProgramTextString(u"Use value for power on default"), this);
    SetControlId(m_powerOnDefaultBox, kPowerOnDefaultCheck);
    layout->addWidget(m_powerOnDefaultBox);
    layout->addStretch(1);
    const PopupFoot foot = AddPopupFoot(this, layout);
    m_ok = foot.ok;
    m_ok->setDefault(true);
    connect(m_ok, &QAbstractButton::clicked, this, [this] {
        // The box is copied on OK alone, so after Cancel IsPowerOnDefault() still gives its
        // initial false.
        m_powerOnDefault = m_powerOnDefaultBox->isChecked();
        accept();
    });
    connect(foot.cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}
