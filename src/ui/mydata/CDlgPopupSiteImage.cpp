/*
 * Opens a photo file and sizes the window around it, or shows a text when there is no readable
 * picture. The constructor prepares the hidden text label and then calls ShowImage, which finds
 * that label by its id and adds the picture to the same layout.
 */
#include "ui/mydata/CDlgPopupSiteImage.h"

#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kNoImageText = 1305;
constexpr char kImageWindowText[] = "Site Image";

} // namespace

CDlgPopupSiteImage::CDlgPopupSiteImage(QWidget* parent, const QString& photoPath) : QDialog(parent)
{
    setWindowTitle(QString::fromLatin1(kImageWindowText));
    auto* layout = new QVBoxLayout(this);
    // Without margins the window can be made exactly as large as the picture.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new CLabel(this);
    SetControlId(label, kNoImageLabel);
    label->SetText(MessageText(kNoImageText));
    label->hide();
    layout->addWidget(label, 0, Qt::AlignCenter);
    CPopupSkin::Apply(this, nullptr, nullptr, nullptr);
    ShowImage(photoPath);
}

void CDlgPopupSiteImage::ShowImage(const QString& photoPath)
{
    const QPixmap picture = photoPath.isEmpty() ? QPixmap() : QPixmap(photoPath);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    if (picture.isNull()) {
        FindControl<QWidget>(this, kNoImageLabel)->show();
        // The size must be settled before the move, as the centring uses the window's own
        // rectangle.
        adjustSize();
        move(available.center() - rect().center());
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* image = new QLabel;
    SetControlId(image, kPicture);
    image->setPixmap(picture);
    image->resize(picture.size());
    // The scroll area takes ownership of the label, which was created without a parent.
    scroll->setWidget(image);
    layout()->addWidget(scroll);
    m_showing = true;
    if (picture.width() <= available.width() && picture.height() <= available.height()) {
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        resize(picture.size());
        const QPoint corner = available.center() - QPoint(picture.width() / 2, picture.height() / 2);
        // With a 1280 x 1024 area at the origin the centre is (639, 511), so an 800 x 600 picture
        // goes to (239, 211). A picture 1280 wide gives 639 - 640 = -1, which is raised to 0.
        move(std::max(corner.x(), 0), std::max(corner.y(), 0));
    } else {
        setGeometry(available);
    }
}
