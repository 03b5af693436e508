#pragma once
// The rich text view of a log. Line scrolling stops at the ends of its horizontal range: Qt's scroll
// bar already drops a line step past either end, so the class adds nothing of its own to QTextEdit.

#include <QTextEdit>

class CRichEditCtrlEx : public QTextEdit
{
public:
    using QTextEdit::QTextEdit;
};
