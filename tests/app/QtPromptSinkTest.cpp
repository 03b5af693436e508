/*
 * Checks how QtPromptSink turns box requests and print prompts into Qt dialogs, and what it hands
 * back. A modal call does not return until its dialog closes, so each test sets up a helper first,
 * which acts from the event loop while the dialog is up, records what it sees and closes it. The
 * expectations then compare the returned answer with the recorded state. Style bits and column
 * layout are checked without showing a box at all.
 */
#include "app/QtPromptSink.h"

#include "controls/WaitCursor.h"
#include "controls/WidgetTexts.h"
#include "support/qt/ModalDialogDriver.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

// One style value and the layout expected of it. The answers stand in button order, and
// defaultAnswer is the answer of the default button, not its index.
struct StyleCase
{
    uint32_t style;
    QMessageBox::Icon icon;
    std::vector<int> answers;
    int defaultAnswer;
};

class MessageBoxStyleTest : public testing::TestWithParam<StyleCase>
{
};

TEST_P(MessageBoxStyleTest, StyleBitsGiveIconButtonsAndDefault)
{
    const StyleCase& c = GetParam();
    const MessageBoxLayout layout = MessageBoxLayoutForStyle(c.style);
    EXPECT_EQ(layout.icon, c.icon);
    std::vector<int> answers;
    for (const auto& button : layout.buttons) {
        answers.push_back(button.answer);
    }
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(layout.buttons[layout.defaultIndex].answer, c.defaultAnswer);
}

// 0x100 moves the default to the second button and 0x200 to the third: 36 defaults to 6, 36 |
// 0x100 to 7, and 3 | 0x200 to 2, the third of {6, 7, 2}.
INSTANTIATE_TEST_SUITE_P(Styles, MessageBoxStyleTest,
                         testing::Values(StyleCase{0, QMessageBox::NoIcon, {1}, 1},
                                         StyleCase{16, QMessageBox::Critical, {1}, 1},
                                         StyleCase{36, QMessageBox::Question, {6, 7}, 6},
                                         StyleCase{36 | 0x100, QMessageBox::Question, {6, 7}, 7},
                                         StyleCase{48, QMessageBox::Warning, {1}, 1},
                                         StyleCase{52, QMessageBox::Warning, {6, 7}, 6},
                                         StyleCase{64, QMessageBox::Information, {1}, 1},
                                         StyleCase{1, QMessageBox::NoIcon, {1, 2}, 1},
                                         StyleCase{3 | 0x200, QMessageBox::NoIcon, {6, 7, 2}, 2},
                                         // A default button the box does not have falls back to the first.
                                         StyleCase{0x200, QMessageBox::NoIcon, {1}, 1}));

// Presses a button of the next message box that opens, from the user-interface thread's event loop.
class BoxPresser
{
public:
    // Must be constructed before the call that opens the box, since that call blocks. The timer
    // then polls every 5 ms, and ticks that find no message box simply wait for the next one.
    explicit BoxPresser(QMessageBox::StandardButton button)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                return;
            }
            // Everything is copied before the click, because the box may be gone by the time the
            // test looks.
            m_text = box->text();
            m_caption = box->windowTitle();
            m_parent = box->parentWidget();
            m_width = box->width();
            m_boxThread = box->thread();
            m_cursor = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
            // Stopped before the click, so one presser answers one box only.
            m_timer.stop();
            box->button(button)->click();
        });
        m_timer.start(5);
    }
    QString m_text;
    QString m_caption;
    QThread* m_boxThread = nullptr;
    QWidget* m_parent = nullptr;
    int m_width = 0;
    // Starts as a shape no test expects, so a check for the arrow cannot pass unless a box was
    // really seen.
    Qt::CursorShape m_cursor = Qt::BlankCursor;

private:
    QTimer m_timer;
};

TEST(QtPromptSinkTest, BoxAskedFromAWorkerShowsOnTheUserInterfaceThreadAndReturnsYes)
{
    QtPromptSink sink;
    BoxPresser presser(QMessageBox::Yes);
    std::atomic<int> answer{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        MessageBoxRequest request;
        request.text = u"Keep the downloaded data?";
        // The default is the second button, No, while the presser clicks Yes; the answer therefore
        // has to come from the click and not from the default.
        request.style = kMessageBoxYesNo | kMessageBoxIconQuestion | kMessageBoxDefaultButton2;
        answer = sink.Show(request);
        // Set after the answer is stored, so the loop below cannot end before there is an answer
        // to compare.
        done = true;
    });
    // The box and the presser's timer both need this thread's event loop. Joining the worker
    // straight away would block the loop and leave both sides waiting.
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    worker.join();
    EXPECT_EQ(answer, kMessageBoxIdYes);
    EXPECT_EQ(presser.m_boxThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(presser.m_text, QString("Keep the downloaded data?"));
    EXPECT_EQ(presser.m_caption, QString::fromUtf16(kDefaultPromptCaption));
}

TEST(QtPromptSinkTest, OwnCaptionAndNoFromTheUserInterfaceThread)
{
    QtPromptSink sink;
    BoxPresser presser(QMessageBox::No);
    EXPECT_EQ(sink.ShowBox(nullptr, "Delete the log?", kMessageBoxYesNo | kMessageBoxIconWarning, "Logging"),
              kMessageBoxIdNo);
    EXPECT_EQ(presser.m_caption, QString("Logging"));
}

TEST(QtPromptSinkTest, ABoxWithoutOwnerBelongsToTheShownWindowAndKeepsItsCaptionWhole)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    window.activateWindow();
    QtPromptSink sink;
    BoxPresser presser(QMessageBox::Ok);
    const QString caption = QStringLiteral("Velmora\u00ae 5 Plus - Verbindung zum Ger\u00e4t verloren");
    // The text is kept very short, so that the width checked below has to come from the long
    // caption. No owner is passed, yet the shown window must become the parent.
    EXPECT_EQ(sink.ShowBox(nullptr, "Ok.", kMessageBoxOk, caption), kMessageBoxIdOk);
    EXPECT_EQ(presser.m_parent, &window);
    EXPECT_GT(presser.m_width, QFontMetrics(QApplication::font()).horizontalAdvance(caption));
    // As wide as a title bar needs for the caption in bold, as every dialog of the program measures it.
    EXPECT_GE(presser.m_width, WindowTitleWidth(caption));
}

// A read-back box's label and value columns, in English and in Japanese: each value starts at one x, and
// the lines without columns stand as they are.
TEST(QtPromptSinkTest, TheColumnsOfABoxStandInLineInEveryLanguage)
{
    for (const char16_t* text :
         {u"Could not save.\n\nThe instrument now holds:\nSite Name:\tWell field\n"
          u"Level Measurement Mode:\tDepth of Probe\nPoint 1:        \t-12.5000 mV\t0.0000 C\n\nCancel "
          u"deletes the log.",
          u"保存できません。\n\n機器の現在の内容:\nサイト名:\t井戸\nレベル測定モード:\tプローブの深さ\n"
          u"ポイント 1:\t-12.5000 mV\t0.0000 C\n\n取り消すとログが削除されます。"}) {
        QMessageBox box;
        MessageBoxRequest request;
        request.text = CWideString(text);
        // Only fills the box without showing it, so no presser is needed.
        SetUpMessageBox(box, request);
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        // The label's markup is laid out again in a document of its own with the label's font,
        // which gives access to the table cells and their positions.
        QTextDocument shown;
        shown.setDefaultFont(label->font());
        shown.setHtml(label->text());
        const QStringList lines = QString::fromStdU16String(text).split('\n');
        // The lines without a tab, whole and in order; the cells of the others, trimmed.
        EXPECT_TRUE(shown.toPlainText().startsWith(lines[0] + "\n\n" + lines[2]))
            << shown.toPlainText().toStdString();
        EXPECT_TRUE(shown.toPlainText().endsWith(lines.back())) << shown.toPlainText().toStdString();
        QTextTable* table = nullptr;
        for (QTextFrame* frame : shown.rootFrame()->childFrames()) {
            table = table ? table : qobject_cast<QTextTable*>(frame);
        }
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->rows(), 3);
        // Left edge of the text in a cell, in document coordinates, so cells of different rows can
        // be compared directly.
        const auto x = [&](int row, int column) {
            const QTextBlock block = table->cellAt(row, column).firstCursorPosition().block();
            return shown.documentLayout()->blockBoundingRect(block).x();
        };
        EXPECT_EQ(table->cellAt(0, 1).firstCursorPosition().block().text(), lines[3].section('\t', 1));
        // The padding before the tab must not reach the cell: "Point 1:        " is shown as
        // "Point 1:".
        EXPECT_EQ(table->cellAt(2, 0).firstCursorPosition().block().text(),
                  lines[5].section('\t', 0, 0).trimmed());
        EXPECT_GT(x(0, 1), x(0, 0));
        EXPECT_EQ(x(1, 1), x(0, 1));
        EXPECT_EQ(x(2, 1), x(0, 1));
        EXPECT_GT(x(2, 2), x(2, 1));
    }
}

TEST(QtPromptSinkTest, ABoxAskedUnderTheWaitCursorShowsTheNormalCursorUntilItCloses)
{
    QtPromptSink sink;
    // Has to live until the end of the test: the last two checks need its override cursor back in
    // force after the box has closed.
    WaitCursor wait;
    BoxPresser presser(QMessageBox::Ok);
    EXPECT_EQ(sink.ShowBox(nullptr, "Could not read log status!", kMessageBoxIconError), kMessageBoxIdOk);
    EXPECT_EQ(presser.m_cursor, Qt::ArrowCursor);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

// Whether the print prompt lists printing into a file among its printers, and offers it at all.
struct PrintToFileSeen
{
    bool optionSet = false;
    bool listed = false;
};

// Opens the prompt, notes whether printing to a file is enabled and whether a combo box entry
// contains "File", then rejects the dialog. The rejection is why ShowPrintDialog must return
// false.
PrintToFileSeen ShowPrintPrompt(const PrintPrompt& prompt)
{
    QtPromptSink sink;
    PrintToFileSeen seen;
    ModalDialogDriver<QPrintDialog> driver([&](QPrintDialog& dialog) {
        seen.optionSet = dialog.testOption(QAbstractPrintDialog::PrintToFile);
        for (const QComboBox* combo : dialog.findChildren<QComboBox*>()) {
            for (int item = 0; item < combo->count(); ++item) {
                seen.listed = seen.listed || combo->itemText(item).contains(QStringLiteral("File"));
            }
        }
        dialog.reject();
    });
    QPrinter printer;
    EXPECT_FALSE(sink.ShowPrintDialog(nullptr, printer, prompt));
    // Without this, a prompt that never opened would leave both flags false and pass as one that
    // hides the file entry.
    EXPECT_TRUE(driver.Acted());
    return seen;
}

TEST(QtPromptSinkTest, ThePrintPromptHidesPrintingIntoAFileWhenAskedTo)
{
    // The default prompt goes first: it proves that the search does find the entry, which gives
    // its absence below a meaning.
    const PrintToFileSeen offered = ShowPrintPrompt({});
    EXPECT_TRUE(offered.optionSet);
    EXPECT_TRUE(offered.listed);
    PrintPrompt withoutFile;
    withoutFile.offerPrintToFile = false;
    const PrintToFileSeen hidden = ShowPrintPrompt(withoutFile);
    EXPECT_FALSE(hidden.optionSet);
    EXPECT_FALSE(hidden.listed);
}

TEST(QtPromptSinkTest, InstalledSinkAnswersTheBoxesOfTheLayersBelow)
{
    QtPromptSink sink;
    // The installed sink is a local object, so the previous one must be put back before this test
    // ends; otherwise the global pointer would outlive it.
    IPromptSink* previous = SetPromptSink(&sink);
    EXPECT_EQ(&GetMessageSink(), &sink);
    EXPECT_EQ(&GetPromptSink(), &sink);
    SetPromptSink(previous);
}

} // namespace
