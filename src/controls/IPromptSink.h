#pragma once
// The one seam through which the user interface prompts the user: message boxes now, the print, file,
// folder and colour prompts as the dialogs that need them arrive. It extends the box seam of the layers
// below, so one implementation answers both; the application installs a Qt one, tests a recording one.
// Any thread may ask; an implementation that shows widgets runs them on the user-interface thread.

#include "foundation/IMessageSink.h"

#include <QString>
#include <QStringList>

#include <functional>

class QColor;
class QObject;
class QPrinter;
class QWidget;

// What the print prompt offers besides the printers.
struct PrintPrompt
{
    bool offerPrintToFile = true; // printing into a file instead of on a printer
};

class IPromptSink : public IMessageSink
{
public:
    // A box over the owner window (null: no owner) with the platform's style bits; an empty caption takes
    // the program's. Returns the pressed button (kMessageBoxId...).
    int ShowBox(QWidget* owner, const QString& text, uint32_t style, const QString& caption = QString());

    // The print prompt over the owner: the user picks and sets up the printer. True when the printer is
    // set up to print, false for Cancel. Called on the user-interface thread only; the base answers
    // Cancel, as there is nobody to ask.
    virtual bool ShowPrintDialog(QWidget* owner, QPrinter& printer, const PrintPrompt& prompt = {});
    // The printers set up on this computer, by name. User-interface thread only.
    virtual QStringList PrinterNames() const;
    // What every Print command asks: the print prompt, unless it could print on nothing (no printer, and
    // printing into a file not offered); then a box over the owner says so and points to saving instead.
    // True when the printer is set up to print, false for Cancel or no printer.
    bool ChoosePrinter(QWidget* owner, QPrinter& printer, const PrintPrompt& prompt = {});

    // The colour prompt over the owner, opened full with the colour given. True and the chosen colour
    // in it for OK; false for Cancel, the colour unchanged. User-interface thread only; the base answers
    // Cancel.
    virtual bool ShowColorDialog(QWidget* owner, QColor& color);
    // File prompts. The picker over the owner, starting at the initial path, with one filter
    // ("CSV (Comma delimited)(*.csv)") and a suffix added to a name typed without one. The open form
    // takes a file that need not exist yet, in an existing folder; the save form asks before replacing
    // a file. True and the chosen path for OK, false for Cancel. User-interface thread only; the base
    // answers Cancel.
    struct FilePrompt
    {
        QString initialPath;
        QString defaultSuffix;
        QString filter;
    };
    virtual bool GetOpenFileName(QWidget* owner, const FilePrompt& prompt, QString& path);
    virtual bool GetSaveFileName(QWidget* owner, const FilePrompt& prompt, QString& path);
    // The folder prompt over the owner, opening on the initial folder when it names one: the chosen
    // folder, or an empty text for Cancel. User-interface thread only; the base answers Cancel.
    virtual QString ShowFolderDialog(QWidget* owner, const QString& title, const QString& initialFolder);
};

// Installs the sink (not owned; null removes it) for the user interface and as the box seam of the
// layers below. Returns the previous one.
IPromptSink* SetPromptSink(IPromptSink* sink);
// The installed sink; without one, boxes go to the box seam of the layers below.
IPromptSink& GetPromptSink();

// A box of the user-interface thread is up while the object lives: its modal loop runs what is posted
// meanwhile. The implementation that shows boxes marks each one with it.
class PromptOnScreen
{
public:
    PromptOnScreen();
    ~PromptOnScreen();
    PromptOnScreen(const PromptOnScreen&) = delete;
    PromptOnScreen& operator=(const PromptOnScreen&) = delete;
};
// Work that raises a box of its own (the lost-line box) never stacks it over a box the user is reading:
// while one is up the work waits, and runs from the event loop once the last box has closed (not when
// the context has gone). True when it waits; false when no box is up and the caller goes on at once.
// User-interface thread only.
bool DeferWhilePromptIsUp(QObject* context, std::function<void()> work);
