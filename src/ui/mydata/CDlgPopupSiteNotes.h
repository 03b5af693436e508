#pragma once
// Takes the text of one new note of a site (at most 121 characters, no line breaks) and adds it to the
// site with the current date and time. Enter in the text neither breaks the line nor closes the dialog.

#include <QDialog>
#include <QString>

class QPlainTextEdit;

class CDlgPopupSiteNotes : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kNoteEdit = 1433;
    static constexpr int kMaxNoteLength = 121;

    explicit CDlgPopupSiteNotes(QWidget* parent = nullptr);

    void SetSiteName(const QString& name);
    // OK: an empty text adds nothing; a note the database does not take keeps the dialog open.
    void OnOK();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LimitText();

    QString m_siteName;
    QPlainTextEdit* m_edit;
};
