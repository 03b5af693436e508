#pragma once
// Chooses or creates the working folder. Mode 0 is the Working Directory command; mode 1 is offered when
// the working folder cannot be found or created.
// Until its pages are built, the dialog ends at once with Cancel and shows nothing.

#include <QDialog>

class CDlgPopupCreateWorkingDirectory : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgPopupCreateWorkingDirectory(int mode, QWidget* parent = nullptr);

    int GetMode() const { return m_mode; }
    int exec() override;

private:
    int m_mode;
};
