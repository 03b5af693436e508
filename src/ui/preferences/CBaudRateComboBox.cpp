/*
 * Fills the rate list and replaces its drop-down with a modal dialog that hands back a list index.
 */
#include "ui/preferences/CBaudRateComboBox.h"

#include "ui/preferences/CDlgPopupSettingsBaudRate.h"

namespace {

constexpr const char* kBaudRateTexts[] = {"9600", "19200", "38400", "57600"};

} // namespace

void CBaudRateComboBox::FillRates()
{
    // Position and item data stay equal in a list that was empty before, which lets showPopup()
    // use the dialog's index as a list position.
    for (intptr_t i = 0; i < 4; ++i) {
        AddStringWithData(QString::fromLatin1(kBaudRateTexts[i]), i);
    }
}

QPoint CBaudRateComboBox::PopupPosition() const
{
    const QPoint bottomLeft = mapToGlobal(QPoint(0, height()));
    return {bottomLeft.x() - 1, bottomLeft.y() + 2};
}

void CBaudRateComboBox::showPopup()
{
    CDlgPopupSettingsBaudRate popup;
    popup.m_nBaudIndex = static_cast<int>(GetSelectedItemData());
    const QPoint position = PopupPosition();
    popup.m_nLeft = position.x();
    popup.m_nTop = position.y();
    if (popup.exec() == QDialog::Accepted) {
        setCurrentIndex(popup.m_nBaudIndex);
    }
}
