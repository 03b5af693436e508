#pragma once
// The baud-rate list of the connection settings: its drop-down opens the choice by cable length
// (CDlgPopupSettingsBaudRate) just under the list instead of the list's own entries, and selects the
// rate chosen there.

#include "controls/CComboBoxExt.h"

class CBaudRateComboBox : public CComboBoxExt
{
    Q_OBJECT
public:
    using CComboBoxExt::CComboBoxExt;

    // Fills the four rates "9600" .. "57600" with the item data 0 .. 3.
    void FillRates();

    // The dialog's top-left corner: one pixel left of the list and two below its bottom edge.
    QPoint PopupPosition() const;

    void showPopup() override;
};
