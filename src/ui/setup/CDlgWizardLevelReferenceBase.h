#pragma once
// "Set Level Reference Reminder": asks for the level reference the instrument is waiting for, shows its
// live level reading every 2 s, writes the entered value at once and clears the instrument's reminder.
// Accepted means the reference was written and the reminder cleared.

#include "foundation/CWideString.h"

#include <QDialog>
#include <QString>
#include <QTimer>

#include <cstdint>

class CMVesk;
class QLineEdit;

class CDlgWizardLevelReferenceBase : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 200;
    static constexpr int kReferenceLabel = 1916;
    static constexpr int kReferenceEdit = 1418;
    static constexpr int kReferenceUnitLabel = 1917;
    static constexpr int kReadingLabel = 1674;
    static constexpr int kReadingEdit = 1358;
    static constexpr int kReadingUnitLabel = 1675;
    static constexpr int kInstructionLabel = 1791;
    static constexpr int kInformationIcon = 1808;
    static constexpr int kInformationBitmap = 442;
    static constexpr uint32_t kReferenceSetText = 189;
    static constexpr uint32_t kCurrentReferenceUsedText = 190;

    // With clearOnCancel 1, Cancel also clears the instrument's reminder (the log keeps the current
    // reference); Escape and the close box never do.
    CDlgWizardLevelReferenceBase(CMVesk& vesk, uint8_t clearOnCancel, QWidget* parent = nullptr);

    uint8_t GetClearOnCancel() const { return m_clearOnCancel; }
    bool IsReadingRefreshed() const { return m_refresh.isActive(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Enter on the OK or Cancel button writes as OK does: the buttons would take it for themselves.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Writes the reference and clears the reminder; any failure (already reported) keeps the dialog open.
    void OnOk();
    // One box of a failed OK: the failure, and the reference and reminder the instrument now holds or
    // that this is unknown. True when the read-back finds that the instrument took both.
    bool ReportOkFailure(float written, bool referenceTaken, uint32_t code, const QString& facadeBox,
                         bool& lineGone);
    void OnCancel();
    void OnRefresh();

    CMVesk& m_vesk;
    uint8_t m_clearOnCancel;
    QLineEdit* m_reference = nullptr;
    QLineEdit* m_reading = nullptr;
    CWideString m_format = u"%.3f";
    uint16_t m_levelUnit = 0;
    QTimer m_refresh;
};
