#pragma once
// Adds a note to the connected instrument's active log.
// Until its pages are built, the dialog ends at once with Cancel and shows nothing.

#include <QDialog>

class CMVesk;

class CDlgPopupLogNotes : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgPopupLogNotes(CMVesk& vesk, QWidget* parent = nullptr);

    int exec() override;

private:
    CMVesk& m_vesk;
};
