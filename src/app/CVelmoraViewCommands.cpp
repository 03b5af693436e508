// The main view's Preferences and Help commands: one dialog each, with what comes before and after it.
#include "app/CVelmoraView.h"

#include "app/MainViewSupport.h"
#include "controls/WidgetTexts.h"
#include "foundation/MessageStringTable.h"
#include "foundation/Paths.h"
#include "foundation/SystemStringTable.h"
#include "foundation/TextFormat.h"
#include "foundation/WorkingFolder.h"
#include "services/CMVesk.h"
#include "services/GraphTemplate.h"
#include "texts/ProgramTexts.h"
#include "ui/home/CDlgPopupDefaultGraphParameterSettings.h"
#include "ui/home/CDlgPopupDefaultRealTimeGraphParameterSettings.h"
#include "ui/logging/CDlgPopupLogNotes.h"
#include "ui/mydata/CDlgMainMyData.h"
#include "ui/preferences/CDlgPopupCreateWorkingDirectory.h"
#include "ui/preferences/CDlgStdCheckForAppUpdate.h"

namespace {

using mainview::ShowBox;

constexpr char16_t kTranslationWrittenFormat[] =
    u"Translation file(s) have been created in the translation directory:\n%s";
constexpr char16_t kTranslationTakesEffectText[] =
    u"At every later start in this language, the texts of these files are shown in place of the built-in "
    u"ones; a start in another language shows that language's own texts. To go back to the built-in texts, "
    u"delete VelmoraStringTable.txt and SystemStringTable.txt from this folder.";
constexpr uint32_t kLogNoteNeedsActiveLogText = 664;
constexpr int kUpdateApplicationId = 10;
constexpr uint32_t kWriteFailedText = 307;

// The default graph template goes to the dialog; it is saved only when the dialog ends with OK, and a
// save that fails says so, as the graph's own Configure does.
template <typename Dialog> void RunDefaultGraphDialog(QWidget* owner, Dialog&& dialog)
{
    CGraphStackProperties properties;
    LoadDefaultGraphTemplate(&properties);
    dialog.SetGraphProperties(properties);
    if (dialog.exec() == QDialog::Accepted && SaveDefaultGraphTemplate(dialog.GetGraphProperties()) != 1) {
        ShowBox(owner, MessageText(kWriteFailedText), kMessageBoxIconError);
    }
}

} // namespace

void CVelmoraView::RunWorkingDirectory()
{
    CDlgPopupCreateWorkingDirectory dialog(0, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Whatever panel is shown, the tree and the site list are those of the new folder from now on: My
    // Data is not built again when it is next shown.
    m_myData->RebuildDataTree(m_currentPanel == kMyDataPanelIndex);
    FillDashboardSiteCombo();
}

void CVelmoraView::RunDefaultGraphSettings(bool realTime)
{
    if (realTime) {
        RunDefaultGraphDialog(this, CDlgPopupDefaultRealTimeGraphParameterSettings(this));
    } else {
        RunDefaultGraphDialog(this, CDlgPopupDefaultGraphParameterSettings(this));
    }
}

void CVelmoraView::RunLogNote()
{
    CMVesk& vesk = m_services.vesk;
    if (!vesk.IsDeviceReady()) {
        return;
    }
    if (!mainview::IsActiveLogStatus(vesk.GetLastDeviceStatus())) {
        ShowBox(this, MessageText(kLogNoteNeedsActiveLogText), kMessageBoxOk);
        return;
    }
    CDlgPopupLogNotes(vesk, this).exec();
}

void CVelmoraView::RunUpdateCheck()
{
    CDlgStdCheckForAppUpdate dialog(this);
    dialog.SetApplicationId(kUpdateApplicationId);
    dialog.SetCurrentVersion(ToQString(GetProgramVersionString()));
    dialog.exec();
    // Only an installer the dialog verified is started; the frame's close then stores what it keeps.
    if (dialog.HasVerifiedInstaller() && FileExists(ToWideString(dialog.GetInstallerPath()))) {
        dialog.LaunchInstaller();
        if (QWidget* frame = window(); frame != this) {
            frame->close();
        }
        QCoreApplication::quit();
    }
}

void CVelmoraView::RunTranslation()
{
    std::filesystem::path folder;
    // Without the folder both dumps fail and tell so themselves.
    if (GetTranslateFolder(folder) != 0) {
        folder.clear();
    }
    const bool messagesWritten = DumpMessageStringTable();
    const bool systemWritten = DumpSystemStringTable();
    // The box says what the files change and how to undo it: they outlast this run.
    if (messagesWritten || systemWritten) {
        ShowBox(this,
                QString::fromStdU16String(
                    FormatTextOf(ProgramText(kTranslationWrittenFormat), folder.u16string()) + u"\n\n" +
                    ProgramText(kTranslationTakesEffectText)),
                kMessageBoxIconInformation);
    }
}
