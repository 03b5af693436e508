#pragma once
// The main form view under the menu. For now an empty white area: it has no panels yet, so the
// commands it routes stay disabled.
#include "controls/IMainView.h"

#include <QWidget>

class CVelmoraView : public QWidget
{
    Q_OBJECT
public:
    explicit CVelmoraView(QWidget* parent = nullptr);

    // The index of the panel shown; the empty view reports My Data's.
    int GetCurrentPanel() const { return kMyDataPanelIndex; }
};
