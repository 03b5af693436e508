/*
 * Gathers facts about the computer and shows them, with the program's version and a notice, in a
 * dialog. ReadSystemFacts fills a SystemFacts from the operating system and the settings,
 * FormatSystemInformation turns it into one text through message formats, and the CAboutDlg
 * constructor puts that text into a label. The dialog reads no system facts itself, so the caller
 * has to gather them before constructing it. A fact that cannot be read keeps its initial value
 * and does not stop the others.
 */
#include "app/CAboutDlg.h"

#include "app/QtPromptSink.h"
#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "foundation/Paths.h"
#include "foundation/TextFormat.h"
#include "services/ISettings.h"
#include "sitedb/MessageTexts.h"

#include <QFile>
#include <QGridLayout>
#include <QPushButton>
#include <QRegularExpression>

#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace {

constexpr uint32_t kServicePackText = 347;
constexpr uint32_t kSystemInformationText = 348;
constexpr uint32_t kNoticeText = 961;
constexpr uint32_t kSystemInformationTitle = 962;
constexpr uint32_t kCloseText = 956;
constexpr uint32_t kVersionSystemText = 10024;
// Our own drawing of the picture (resources/bitmaps/1813-about-picture.png).
constexpr int kAboutPictureBitmap = 1813;

// An empty text becomes one space, so the format in FormatSystemInformation never receives an
// empty product or version.
CWideString BlankWhenEmpty(const CWideString& text)
{
    return text.View().empty() ? CWideString(u" ") : text;
}

CWideString ReadOsProductName()
{
    QFile file(QStringLiteral("/etc/os-release"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return u"";
    }
    // MultilineOption lets ^ and $ match at each line of the file, and the quotes are optional:
    // both PRETTY_NAME="Some Linux 1" and the same line unquoted capture a name without quotes.
    static const QRegularExpression prettyName(QStringLiteral("^PRETTY_NAME=\"?([^\"]*)\"?$"),
                                               QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = prettyName.match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? ToWideString(match.captured(1)) : CWideString(u"");
}

} // namespace

CWideString FormatSystemInformation(const SystemFacts& facts)
{
    // Stays empty when no service pack is set, but is still passed below, because the format takes
    // its five values by position.
    std::u16string prefix;
    if (facts.servicePack) {
        const CWideString format = LoadMessageText(kServicePackText);
        prefix = FormatTextOf(format.View(), *facts.servicePack);
    }
    const CWideString format = LoadMessageText(kSystemInformationText);
    const CWideString product = BlankWhenEmpty(facts.osProductName);
    const CWideString version = BlankWhenEmpty(facts.osVersionText);
    return CWideString(
        FormatTextOf(format.View(), prefix, product, version, facts.totalMemoryKb, facts.freeDiskKb));
}

SystemFacts ReadSystemFacts(ISettings& settings)
{
    SystemFacts facts;
    facts.osProductName = ReadOsProductName();
    utsname names{};
    if (::uname(&names) == 0) {
        facts.osVersionText = ToWideString(QString::fromUtf8(names.release));
    }
    // The struct keyword is required: the function of the same name hides the type. The same holds
    // for statvfs below.
    struct sysinfo memory
    {
    };
    if (::sysinfo(&memory) == 0) {
        // totalram counts units of mem_unit bytes. Widening before the multiplication avoids
        // overflow where the field is 32 bits, and the shift turns bytes into kB: 2,097,152 units
        // of 4096 bytes give 8,388,608.
        facts.totalMemoryKb = (static_cast<uint64_t>(memory.totalram) * memory.mem_unit) >> 10;
    }
    CWideString folder;
    if (settings.GetWorkingDirectory(folder) == 0) {
        struct statvfs disk
        {
        };
        if (::statvfs(ToQString(folder).toLocal8Bit().constData(), &disk) == 0) {
            // f_bavail is the space open to unprivileged users, counted in blocks of f_frsize, not
            // f_bsize.
            facts.freeDiskKb = (static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize) >> 10;
        }
    }
    uint32_t servicePack = 0;
    // Success is 1 here, whereas GetWorkingDirectory reports it with 0.
    if (settings.GetServicePack(servicePack) == 1) {
        facts.servicePack = servicePack;
    }
    return facts;
}

CAboutDlg::CAboutDlg(const SystemFacts& facts, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf16(kDefaultPromptCaption));
    auto* layout = new QGridLayout(this);

    auto* picture = new CImageExt(this);
    SetControlId(picture, kAboutPicture);
    picture->SetBitmapResource(kAboutPictureBitmap);
    // The layout keeps the picture's own size.
    picture->setMinimumSize(picture->size());
    picture->SetTransparentColor(QColor(255, 0, 0));
    picture->SetTransparent(true);
    layout->addWidget(picture, 0, 0, 3, 1, Qt::AlignTop);

    auto* version = new CLabel(this);
    SetControlId(version, kAboutVersionLabel);
    version->SetText(QStringLiteral("%1 %2: %3")
                         .arg(QString::fromUtf16(kDefaultPromptCaption), MessageText(kVersionSystemText),
                              ToQString(GetProgramVersionString())));
    layout->addWidget(version, 0, 1);

    auto* notice = new CLabel(this);
    SetControlId(notice, kAboutNoticeLabel);
    notice->SetText(MessageText(kNoticeText));
    notice->setWordWrap(true);
    layout->addWidget(notice, 1, 1);

    auto* title = new CLabel(this);
    SetControlId(title, kAboutSystemInfoTitle);
    title->SetText(MessageText(kSystemInformationTitle));
    layout->addWidget(title, 2, 1);

    auto* information = new CLabel(this);
    SetControlId(information, kAboutSystemInfoLabel);
    // Carriage returns are dropped so that the label gets plain newlines as line breaks.
    information->SetText(
        ToQString(FormatSystemInformation(facts)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    information->SetBkColor(QColor(255, 255, 255));
    layout->addWidget(information, 3, 0, 1, 2);

    auto* close = new QPushButton(MessageText(kCloseText), this);
    SetControlId(close, kAboutCloseButton);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 4, 1, Qt::AlignRight);
}
