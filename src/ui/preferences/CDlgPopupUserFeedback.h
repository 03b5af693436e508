#pragma once
// The feedback mail: the user writes a defect report, a suggestion or another comment, and the dialog
// opens it in the desktop's mail program addressed to the maker, with the program's version, the
// system and, while an instrument is connected, its model and firmware filled in. The feedback type
// chosen is kept for next time. User-interface thread only.

#include <QDialog>
#include <QString>

#include <memory>

class CComboBoxExt;
class CEMailUtility;
class CMVesk;
class ISettings;
class QLineEdit;
class QPlainTextEdit;

class CDlgPopupUserFeedback : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 190;
    static constexpr int kNameId = 1442;
    static constexpr int kCompanyId = 1341;
    static constexpr int kSoftwareVersionId = 1426;
    static constexpr int kOperatingSystemId = 1414;
    static constexpr int kDeviceTypeId = 1365;
    static constexpr int kFirmwareVersionId = 1377;
    static constexpr int kFeedbackTypeId = 1285;
    static constexpr int kSubjectId = 1431;
    static constexpr int kTextId = 1401;

    CDlgPopupUserFeedback(CMVesk& vesk, ISettings& settings, QWidget* parent = nullptr);
    ~CDlgPopupUserFeedback() override;

    // Fills the fields and shows the dialog; without the mail program one box and Cancel, unseen.
    int exec() override;
    // The mail's body as it would be sent now.
    QString BuildBody() const;
    // Titles, lists and the filled-in fields; exec() runs it first.
    void InitControls();

private:
    void OnOK();
    bool SendFeedback();

    CMVesk& m_vesk;
    ISettings& m_settings;
    std::unique_ptr<CEMailUtility> m_mail;
    bool m_mailMissing = false;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_company = nullptr;
    QLineEdit* m_softwareVersion = nullptr;
    QLineEdit* m_operatingSystem = nullptr;
    QLineEdit* m_deviceType = nullptr;
    QLineEdit* m_firmwareVersion = nullptr;
    CComboBoxExt* m_feedbackType = nullptr;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_text = nullptr;
};
