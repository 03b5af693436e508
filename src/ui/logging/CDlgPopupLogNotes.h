#pragma once
// Takes a text note of at most 121 characters and writes it into the connected instrument's active log.
// Line breaks are dropped; Enter in the text neither breaks the line nor closes the dialog, elsewhere it
// is OK. The note always goes to the active log, which the dialog checks again on OK.

#include "foundation/CWideString.h"

#include <QDialog>

class CMVesk;
class QPlainTextEdit;

class CDlgPopupLogNotes : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kNoteEdit = 1433;
    static constexpr int kMaxNoteLength = 121;

    explicit CDlgPopupLogNotes(CMVesk& vesk, QWidget* parent = nullptr);

    // OK: writes the note (nothing for an empty one) and closes the dialog.
    void AddLogNote();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Writes the note into the instrument's active log; a failure shows one box.
    void WriteNote(const CWideString& text);
    // After a write that got no answer: whether the log holds the note, as read back from the instrument.
    QString HeldNoteText(uint16_t logNumber, const CWideString& text, uint32_t failure);
    // Refuses what would take the text past its limit, typed or pasted.
    void LimitInsertion(int position, int removed, int added);

    CMVesk& m_vesk;
    QPlainTextEdit* m_edit;
};
