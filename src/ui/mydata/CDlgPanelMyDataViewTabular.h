#pragma once
// The text view of the log viewer pane: the whole log as the program's text export, in a read-only
// rich text control, or a short text that the pane passes (a folder or file path). Errors show after
// "Error :" in bold red. Selected text can be copied; the text can be printed.

#include "controls/CTWDialog.h"
#include "foundation/SystemTypes.h"

#include <QString>

#include <cstdint>

class CMVesk;
class CRichEditCtrlEx;
class QTextEdit;

class CDlgPanelMyDataViewTabular : public CTWDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 166;
    static constexpr int kRichEditId = 1580;
    static constexpr uint32_t kShortTextColour = 0xFE6902;

    CDlgPanelMyDataViewTabular(CMVesk& device, QWidget* parent = nullptr);

    // 0, or the empty / missing path code (nothing kept then).
    uint32_t SetLogPath(const QString& path);
    const QString& GetLogPath() const { return m_logPath; }
    // Non-zero: renders the kept log (0 or 0x80004005); 0 empties the view (0).
    uint32_t RefreshText(int flag);
    // 1 when the text was shown, 0 for an empty one (nothing changes).
    int ShowText(const QString& text);
    bool HasFocus() const;
    // Through the print prompt: 1 printed, 0 for Cancel or a printer that cannot print.
    int Print();
    void Copy();

    CRichEditCtrlEx& RichEdit() { return *m_richEdit; }

    // "Velmoratemplogfile", the display time as day, month, two-digit year, hour, minute, second.
    static QString TempFileStem(const SYSTEMTIME& displayTime);

protected:
    bool PreTranslateMessage(QWidget* receiver, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    uint32_t RenderLog(const QString& path);
    // Exports the log as text into a new file of the user's own temporary folder: 0 and its path, or
    // 0x80004005 and the export's error text.
    uint32_t WriteTempTextLog(const QString& logPath, QString& tempPath, QString& errorText);
    bool StreamTextFile(const QString& path);
    void ShowError(const QString& errorText);
    void SetDefaultFormat(uint32_t faceTextId, bool bold, const QColor& colour);
    void FormatWholeText(const QColor& colour);
    void OnSelectionChanged();

    CMVesk& m_device;
    QString m_logPath;
    CRichEditCtrlEx* m_richEdit = nullptr;
};

// Prints the text on pages of the printer's printable area in whole inches, half an inch in on every
// side: through the print prompt when asked (Cancel: false), else on the default printer. False too when
// the printer cannot be drawn on or a page not ended (printerFailed then true).
bool PrintRichEditText(bool showDialog, const QTextEdit& control, QWidget* owner, bool* printerFailed = nullptr);
