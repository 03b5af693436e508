#pragma once
// A site's photo at its full size, centred on the screen; a photo larger than the screen fills the
// screen and scrolls. A photo that cannot be read shows "Image can not be displayed".

#include <QDialog>
#include <QString>

class CDlgPopupSiteImage : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kPicture = 1814;
    static constexpr int kNoImageLabel = 1815;

    CDlgPopupSiteImage(QWidget* parent, const QString& photoPath);

    // True when the photo was read and is shown.
    bool IsShowingImage() const { return m_showing; }

private:
    void ShowImage(const QString& photoPath);

    bool m_showing = false;
};
