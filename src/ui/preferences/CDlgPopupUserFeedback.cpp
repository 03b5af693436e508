/*
 * Collects a feedback form and hands it to the mail utility as one plain text. Calling exec()
 * first fills the fields and logs on to the mail utility, and returns at once if that reports the
 * mail program missing. OK insists on a subject and a text, sends the mail, and then stores the
 * feedback type and closes. The table of rows ties captions, texts and fields together, both when
 * the form is laid out and when its captions are set.
 */
#include "ui/preferences/CDlgPopupUserFeedback.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/IPromptSink.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "foundation/Paths.h"
#include "services/CEMailUtility.h"
#include "services/CMVesk.h"
#include "services/ISettings.h"
#include "services/ToolsMenuLauncher.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kTitleText = 1317;
constexpr uint32_t kVersionSystemText = 10024;
constexpr const char16_t* kProductTitle = u"Velmora\u00ae 5 Plus";
constexpr const char* kMakerName = "Tarnix";

// One line of the form: the caption's control id, the id of the caption's text and the control id
// of the field beside it.
struct FieldRow
{
    int captionId;
    uint32_t textId;
    int fieldId;
};
// The order is the order on screen and has to match the fields array in the constructor, which is
// indexed by the same row number. A row added here needs a widget added there, or the loop reads
// past the end of that array.
constexpr FieldRow kRows[] = {
    {1677, 1309, CDlgPopupUserFeedback::kNameId},
    {1652, 1310, CDlgPopupUserFeedback::kCompanyId},
    {1959, 1311, CDlgPopupUserFeedback::kSoftwareVersionId},
    {1888, 1312, CDlgPopupUserFeedback::kOperatingSystemId},
    {1693, 1313, CDlgPopupUserFeedback::kDeviceTypeId},
    {1732, 926, CDlgPopupUserFeedback::kFirmwareVersionId},
    {1731, 1314, CDlgPopupUserFeedback::kFeedbackTypeId},
    {1971, 1315, CDlgPopupUserFeedback::kSubjectId},
    {1978, 1316, CDlgPopupUserFeedback::kTextId},
};

// Type number and text id of the three feedback types.
constexpr std::pair<int, uint32_t> kFeedbackTypes[] = {{0, 1354}, {1, 1355}, {2, 1356}};

} // namespace

CDlgPopupUserFeedback::CDlgPopupUserFeedback(CMVesk& vesk, ISettings& settings, QWidget* parent)
    : QDialog(parent), m_vesk(vesk), m_settings(settings)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_name = new QLineEdit(this);
    m_company = new QLineEdit(this);
    m_softwareVersion = new QLineEdit(this);
    m_operatingSystem = new QLineEdit(this);
    m_deviceType = new QLineEdit(this);
    m_firmwareVersion = new QLineEdit(this);
    m_feedbackType = new CComboBoxExt(this);
    m_subject = new QLineEdit(this);
    m_text = new QPlainTextEdit(this);
    // Same order and same nine entries as kRows.
    QWidget* fields[] = {m_name,       m_company,         m_softwareVersion, m_operatingSystem,
                         m_deviceType, m_firmwareVersion, m_feedbackType,    m_subject,
                         m_text};
    int row = 0;
    for (const FieldRow& fieldRow : kRows) {
        auto* caption = new CLabel(this);
        SetControlId(caption, fieldRow.captionId);
        caption->SetTransparent(true);
        QWidget* field = fields[row];
        SetControlId(field, fieldRow.fieldId);
        // The caption of the tall text box sits at its top; the others keep the grid's usual
        // alignment.
        grid->addWidget(caption, row, 0, field == m_text ? Qt::AlignTop : Qt::Alignment());
        grid->addWidget(field, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    // After the loop row is 9, so row - 1 is 8, the text box's row, which takes the spare height.
    grid->setRowStretch(row - 1, 1);
    m_text->setMinimumHeight(m_text->fontMetrics().lineSpacing() * 8);
    layout->addLayout(grid);
    const PopupFoot foot = AddPopupFoot(this, layout);
    foot.ok->setDefault(true);
    connect(foot.ok, &QPushButton::clicked, this, &CDlgPopupUserFeedback::OnOK);
    connect(foot.cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(480);
}

CDlgPopupUserFeedback::~CDlgPopupUserFeedback()
{
    // The mail object exists only once InitControls has run; a dialog that was built but not run
    // has nothing to log off.
    if (m_mail) {
        m_mail->Logoff();
    }
}

int CDlgPopupUserFeedback::exec()
{
    InitControls();
    if (m_mailMissing) {
        // QDialog::exec() is skipped here, so the result is set by hand to make result() agree
        // with the returned value.
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

// Can run again on the same dialog: the type list is emptied before it is filled, and a new mail
// object replaces the old one.
void CDlgPopupUserFeedback::InitControls()
{
    SetWindowTextById(this, kTitleText);
    for (const FieldRow& row : kRows) {
        SetDlgItemTextById(this, row.captionId, row.textId, 0);
    }
    m_feedbackType->clear();
    for (const auto& [type, textId] : kFeedbackTypes) {
        m_feedbackType->AddStringWithData(MessageText(textId), type);
    }
    m_feedbackType->model()->sort(0); // the list shows its texts in alphabetical order
    // The stored value is a type number, not a row, and the sort has just changed the rows, so the
    // row is looked up by its data. A number that is not listed gives -1, which leaves nothing
    // selected.
    m_feedbackType->setCurrentIndex(
        m_feedbackType->findData(static_cast<int>(m_settings.GetSelectedFeedbackType())));
    // The program fills these two itself. The operating system field is opened again below if the
    // system cannot be determined.
    m_softwareVersion->setEnabled(false);
    m_operatingSystem->setEnabled(false);

    m_mail = std::make_unique<CEMailUtility>();
    // The value 2 is the one result treated as a missing mail program. The remaining fields are
    // still filled, and exec() gives up afterwards.
    if (m_mail->Logon() == 2) {
        GetPromptSink().ShowBox(this, ProgramTextString(u"Can't load xdg-email"), kMessageBoxOk);
        m_mailMissing = true;
    }

    m_softwareVersion->setText(QStringLiteral("%1 %2: %3")
                                   .arg(QString::fromUtf16(kProductTitle), MessageText(kVersionSystemText),
                                        ToQString(GetProgramVersionString())));
    CWideString productName;
    CWideString servicePack;
    // With -1 the field is emptied and left to the user. With -2, or without a service pack, the
    // product name stands alone; otherwise both are joined by a comma.
    const int os = GetOsDescription(productName, servicePack);
    if (os == -1) {
        m_operatingSystem->clear();
        m_operatingSystem->setEnabled(true);
    } else if (os == -2 || servicePack.IsEmpty()) {
        m_operatingSystem->setText(ToQString(productName));
    } else {
        m_operatingSystem->setText(
            QStringLiteral("%1, %2").arg(ToQString(productName), ToQString(servicePack)));
    }

    // Asked once, so that the contents and the locked state of the two device fields agree: filled
    // and locked with a device, open for typing without one.
    const bool connected = m_vesk.IsConnected();
    if (connected) {
        // The firmware number counts hundredths: 523 is shown as 5.23 and 500 as 5.00.
        m_deviceType->setText(ToQString(m_vesk.GetDeviceModelName()));
        // "%.2f" with "." in every language.
        m_firmwareVersion->setText(QString::asprintf("%.2f", m_vesk.GetFirmwareVersionNumber() / 100.0));
    }
    m_deviceType->setEnabled(!connected);
    m_firmwareVersion->setEnabled(!connected);
}

// Reads the fields as they stand, including the disabled ones. The values go in through a single
// arg() call, which replaces the markers in one pass: a user name of "%2" stays as typed, where
// chained calls would put the company in its place.
QString CDlgPopupUserFeedback::BuildBody() const
{
    return QStringLiteral("\nUser Name:  %1\nCompany:  %2\nSoftware Version:  %3\nOperating System:  %4\n"
                          "Device Type:  %5\nFirmware Version:  %6\n\nFeedback Type:  %7\n\n%8")
        .arg(m_name->text(), m_company->text(), m_softwareVersion->text(), m_operatingSystem->text(),
             m_deviceType->text(), m_firmwareVersion->text(), m_feedbackType->GetSelectedText(),
             m_text->toPlainText());
}

void CDlgPopupUserFeedback::OnOK()
{
    // Nothing goes out without a subject and a text: the empty one gets the focus.
    if (m_subject->text().isEmpty()) {
        m_subject->setFocus();
        return;
    }
    if (m_text->toPlainText().isEmpty()) {
        m_text->setFocus();
        return;
    }
    // If the mail could not be handed over, the dialog stays open with its entries, and the type
    // is not stored.
    if (!SendFeedback()) {
        return;
    }
    // Stores the type number kept with the item, which is what InitControls looks up next time.
    m_settings.SetSelectedFeedbackType(static_cast<uint32_t>(m_feedbackType->GetSelectedItemData()));
    accept();
}

// Needs the mail object that InitControls creates. The recipient's address is read from the
// settings at the time of sending.
bool CDlgPopupUserFeedback::SendFeedback()
{
    return m_mail->SendMail(QString::fromLatin1(kMakerName), ToQString(m_settings.GetFeedbackEmailAddress()),
                            m_subject->text(), BuildBody());
}
