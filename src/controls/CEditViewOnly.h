#pragma once
// An edit for showing text: the right mouse button does nothing and copying is refused, so the
// clipboard keeps what it held.

#include "controls/CTWEdit.h"

class CEditViewOnly : public CTWEdit
{
    Q_OBJECT

public:
    using CTWEdit::CTWEdit;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
