/*
 * Drives the two graph-settings dialogs through their controls and checks what comes out: field
 * texts, message boxes, files on disk and messages posted to the panels. A typical test hands the
 * fixture's default graph list to a dialog, edits controls found by numeric id, clicks OK and then
 * looks at the dialog result. Boxes are collected by the prompt sink, and panel messages by stub
 * panels that stand in for the main view. Panel messages are posted rather than sent, so a test
 * has to call sendPostedEvents before it looks at them. Files go under the test's working folder,
 * either as a log's own graph file or as a template.
 */
#include "controls/CListCtrlEx.h"
#include "controls/ColorRef.h"
#include "controls/ControlIds.h"
#include "support/ScopedLanguage.h"
#include "support/qt/NullMainView.h"
#include "support/qt/RecordingPromptSink.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/GraphTemplate.h"
#include "services/ISettings.h"
#include "services/StoreTestSupport.h"
#include "sitedb/MessageTexts.h"
#include "ui/home/CDlgPopupDefaultGraphParameterSettings.h"
#include "ui/home/CDlgPopupDefaultRealTimeGraphParameterSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>

#include <filesystem>
#include <fstream>

namespace {

// A main view whose panels record the messages posted to them.
class RecordingPanel : public QWidget
{
public:
    // Kept in order of arrival. Tests compare the whole vector, so a repeated, extra or misplaced
    // message fails as surely as a missing one.
    std::vector<WindowMessage> messages;

protected:
    // The cast yields null for every event that is not a WindowMessageEvent, and those go on to
    // QWidget as usual. Returning true marks the message as handled.
    bool event(QEvent* event) override
    {
        if (auto* message = dynamic_cast<WindowMessageEvent*>(event)) {
            messages.push_back(message->Message());
            return true;
        }
        return QWidget::event(event);
    }
};

// Overrides only the panel lookup and leaves the rest to NullMainView. The two panels record
// separately, so a test can tell which of them was addressed.
class PanelsOnlyView : public NullMainView
{
public:
    RecordingPanel home;
    RecordingPanel myData;

    // The method is const, which makes the members const here, while the return type is a plain
    // pointer; hence the casts. They are valid because the fixture's view is not itself a const
    // object. An index other than these two gives null.
    QWidget* Panel(int index) const override
    {
        return index == kHomePanelIndex     ? const_cast<RecordingPanel*>(&home)
               : index == kMyDataPanelIndex ? const_cast<RecordingPanel*>(&myData)
                                            : nullptr;
    }
};

// GoogleTest builds a new fixture for each test, so boxes, panel messages and the default list
// start afresh every time.
class GraphSettingsDialogTest : public StoreTest
{
protected:
    // The base class goes first, then the services, then the view. A failed ASSERT leaves this
    // function at once, in which case the test body is skipped but TearDown still runs.
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_EQ(CreateSecondaryServices(), 1);
        previousView = SetMainView(&view);
        LoadDefaultGraphTemplate(&defaults);
    }
    // Undoes SetUp in reverse. The view is a member of the fixture, so the earlier main view must
    // be put back before the fixture is destroyed, or the program would keep a dangling pointer.
    void TearDown() override
    {
        SetMainView(previousView);
        ReleaseSecondaryServices();
        StoreTest::TearDown();
    }

    // ASSERT macros work only in functions returning void, so a missing control is reported with
    // EXPECT and its id, and the null pointer still goes back to the caller.
    template <typename T = QWidget> static T* Control(QWidget& dialog, int id)
    {
        T* control = FindControl<T>(&dialog, id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // The cast reaches the items themselves, which the tests need for check states and for the ids
    // stored on them; it gives null for a model of another class.
    static QStandardItemModel* Parameters(QWidget& dialog)
    {
        return qobject_cast<QStandardItemModel*>(Control<CListCtrlEx>(dialog, 1466)->model());
    }
    // Compares the id stored under Qt::UserRole, so the result depends on neither the row order
    // nor the displayed name. A parameter that is not listed gives -1.
    static int ItemOf(QWidget& dialog, uint16_t parameterId)
    {
        QStandardItemModel* model = Parameters(dialog);
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->item(row)->data(Qt::UserRole).toUInt() == parameterId) {
                return row;
            }
        }
        return -1;
    }
    // Meant for listed parameters: for others ItemOf gives -1, which makes an invalid index and
    // selects no row.
    static void SelectParameter(QWidget& dialog, uint16_t parameterId)
    {
        auto* list = Control<CListCtrlEx>(dialog, 1466);
        list->setCurrentIndex(Parameters(dialog)->index(ItemOf(dialog, parameterId), 0));
    }
    static int SelectedItem(QWidget& dialog)
    {
        const auto rows = Control<CListCtrlEx>(dialog, 1466)->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.front().row();
    }
    // The channel's range typed in with AutoScale off.
    static void TypeRange(QWidget& dialog, uint16_t parameterId, const QString& minimum,
                          const QString& maximum)
    {
        // The range fields belong to the selected parameter, so the selection has to come before
        // any typing.
        SelectParameter(dialog, parameterId);
        auto* autoScale = Control<QCheckBox>(dialog, 1263);
        // A click toggles the box, so clicking without this test would switch AutoScale on for a
        // channel that already had it off.
        if (autoScale->isChecked()) {
            autoScale->click();
        }
        Control<QLineEdit>(dialog, 1404)->setText(minimum);
        // setText does not emit editingFinished, so the signal is raised by hand, as leaving the
        // field would do. The minimum is finished before the maximum is typed.
        emit Control<QLineEdit>(dialog, 1404)->editingFinished();
        Control<QLineEdit>(dialog, 1398)->setText(maximum);
        emit Control<QLineEdit>(dialog, 1398)->editingFinished();
    }
    static void ClickOk(QWidget& dialog) { Control<QPushButton>(dialog, 1)->click(); }
    // Builds a new list on each call, so a size taken earlier can be compared with a later one.
    // The texts become UTF-8 to match plain string literals.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : prompts.Boxes()) {
            texts.push_back(box.text.ToUtf8());
        }
        return texts;
    }
    // Takes the wording and the parameter's name from the same tables as the program, so the
    // expectation follows the current language.
    static std::string RangeMessage(uint16_t parameterId)
    {
        return (MessageText(638) + ToQString(ParameterIdToText(parameterId))).toStdString();
    }
    // The file name has to agree with the log name given in LogGraphMode. The folder does not
    // exist until a test or LogGraphMode creates it.
    std::filesystem::path GraphFile() const { return WorkingFolder() / "Site Data" / "L.vml.graph"; }
    // The dialog on the graph of the log "L", which lies in "Site Data".
    void LogGraphMode(CDlgPopupDefaultRealTimeGraphParameterSettings& dialog)
    {
        // Folders that already exist are no error, so a test may prepare the path before calling
        // this.
        std::filesystem::create_directories(GraphFile().parent_path());
        // Hands over the fixture's list as it is now; a test that wants other starting values must
        // change it beforehand.
        dialog.SetGraphProperties(defaults);
        dialog.SetLogGraphMode(true);
        dialog.SetLogName("L");
    }

    RecordingPromptSink prompts{kMessageBoxIdOk};
    PanelsOnlyView view;
    IMainView* previousView = nullptr;
    CGraphStackProperties defaults;
};

TEST_F(GraphSettingsDialogTest, LogGraphSettingsEqualToTheDefaultsDeleteTheLogsGraphFile)
{
    std::filesystem::create_directories(GraphFile().parent_path());
    // The dialog gets its graph from LogGraphMode, so this file only has to exist for its deletion
    // to be visible.
    std::ofstream(GraphFile()) << "old settings";
    CDlgPopupDefaultRealTimeGraphParameterSettings dialog;
    LogGraphMode(dialog);
    EXPECT_FALSE(Control(dialog, 1448)->isEnabled());
    EXPECT_FALSE(Control(dialog, 1607)->isEnabled());
    ClickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(std::filesystem::exists(GraphFile()));
    // Delivers what OK posted; without this call both panel lists would still be empty.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view.myData.messages, std::vector<WindowMessage>{WindowMessage::MyDataGraphViewRefreshRequest});
    EXPECT_EQ(view.home.messages, std::vector<WindowMessage>{WindowMessage::HomeGraphViewRefreshRequest});
}

TEST_F(GraphSettingsDialogTest, AChangedColourIsWrittenIntoTheLogsGraphFile)
{
    CDlgPopupDefaultRealTimeGraphParameterSettings dialog;
    LogGraphMode(dialog);
    SelectParameter(dialog, 2);
    // The colour must be waiting before the click, because the button asks for it while the click
    // is being handled.
    prompts.QueueColors({QColor(200, 10, 20)});
    Control<QPushButton>(dialog, 1139)->click();
    ClickOk(dialog);
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << (BoxTexts().empty() ? "" : BoxTexts()[0]);
    ASSERT_TRUE(std::filesystem::exists(GraphFile()));

    // Loading into a separate list makes the comparison cover what reached the disk, not what the
    // dialog holds in memory.
    CGraphStackProperties stored;
    ASSERT_EQ(GetSettingsInterface()->LoadObjectFromFile(GraphFile(), stored), 1);
    CGraphProperties& graph = *stored.GetGraphAt(0);
    // The temporary list lives only to the end of this statement, so the graph is copied out; a
    // reference into it would dangle.
    CGraphProperties edited = *CGraphStackProperties(dialog.GetGraphProperties()).GetGraphAt(0);
    EXPECT_EQ(graph.FindChannelByParameter(2)->colour, MakeColorRef(200, 10, 20));
    // Fatal, because the loop uses one index for both graphs and would run past the shorter one if
    // the counts differed.
    ASSERT_EQ(graph.GetChannelCount(), edited.GetChannelCount());
    for (int i = 0; i < graph.GetChannelCount(); ++i) {
        EXPECT_EQ(graph.GetChannelAt(i)->colour, edited.GetChannelAt(i)->colour) << i;
        EXPECT_EQ(graph.GetChannelAt(i)->visible, edited.GetChannelAt(i)->visible) << i;
    }
    EXPECT_EQ(graph.title, edited.title);
    EXPECT_EQ(graph.displayedRecords, edited.displayedRecords);
}

TEST_F(GraphSettingsDialogTest, BothDialogsShowEveryParameterNameWhole)
{
    CDlgPopupDefaultGraphParameterSettings settings;
    CDlgPopupDefaultRealTimeGraphParameterSettings configuration;
    // The casts give both entries the common base type, which the braced list needs to deduce a
    // single element type.
    for (CGraphSettingsDialogBase* dialog : {static_cast<CGraphSettingsDialogBase*>(&settings),
                                             static_cast<CGraphSettingsDialogBase*>(&configuration)}) {
        dialog->SetGraphProperties(defaults);
        // Shown before measuring, since Qt settles the layout, and with it the viewport width,
        // when a widget is shown.
        dialog->show();
        auto* list = Control<QTreeView>(*dialog, 1466);
        ASSERT_TRUE(list);
        ASSERT_GT(list->model()->rowCount(), 0);
        // Room taken by the check box in front of the name, plus 8 pixels of spacing. With a
        // 13-pixel indicator, a name 150 pixels wide needs a column of at least 171.
        const int indicator = list->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8;
        bool longName = false;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QString name = list->model()->index(row, 0).data().toString();
            // Makes sure that a really long name was among those measured; a list of short names
            // alone would pass the width checks without proving much.
            longName = longName || name.startsWith(QStringLiteral("Level Depth To"));
            EXPECT_LE(list->fontMetrics().horizontalAdvance(name) + indicator, list->columnWidth(0))
                << name.toStdString();
            // A column wider than the viewport would be cut off at the edge even though the name
            // fits the column.
            EXPECT_LE(list->columnWidth(0), list->viewport()->width()) << name.toStdString();
        }
        EXPECT_TRUE(longName);
    }
}

TEST_F(GraphSettingsDialogTest, ALogGraphWithAnOutOfRangeRecordCountCanStillBeConfirmed)
{
    // Set before LogGraphMode copies the list into the dialog. The value is below the minimum of
    // 10 that the dialog enforces outside log mode, yet here OK must raise no box.
    defaults.GetGraphAt(0)->displayedRecords = 5;
    CDlgPopupDefaultRealTimeGraphParameterSettings dialog;
    LogGraphMode(dialog);
    // setText also works on a disabled field, and this one is disabled in log mode.
    Control<QLineEdit>(dialog, 1448)->setText(QStringLiteral("5"));
    Control<QCheckBox>(dialog, 1252)->click(); // legend off: the file is written
    ClickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << (BoxTexts().empty() ? "" : BoxTexts()[0]);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(GraphSettingsDialogTest, AGraphFileThatCannotBeWrittenKeepsTheDialogOpen)
{
    std::filesystem::create_directories(GraphFile()); // a folder where the file would go
    CDlgPopupDefaultRealTimeGraphParameterSettings dialog;
    LogGraphMode(dialog);
    Control<QCheckBox>(dialog, 1252)->click(); // legend off: not the defaults any more
    ClickOk(dialog);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Unable to write in file."});
    // Any message that had been posted is delivered first, so the empty list proves that a failed
    // save tells the panel nothing.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(view.home.messages.empty());
}

TEST_F(GraphSettingsDialogTest, ResetToDefaultsWithoutATemplateShowsTheBuiltInDefaults)
{
    // A copy, so the fixture's defaults stay as loaded. Title, legend and time axis are all moved
    // away from the values expected after the reset.
    CGraphStackProperties changed = defaults;
    changed.GetGraphAt(0)->title = u"Mine";
    changed.GetGraphAt(0)->legend = 0;
    changed.GetGraphAt(0)->timeAxisScale = 3;
    CDlgPopupDefaultRealTimeGraphParameterSettings dialog;
    dialog.SetGraphProperties(changed);
    EXPECT_EQ(Control<QLineEdit>(dialog, 1438)->text(), "Mine");
    // The built-in values are expected only while no stored default template exists, so a leftover
    // file has to stop the test here.
    ASSERT_FALSE(std::filesystem::exists(WorkingFolder() / "Templates" / "Default Graph Settings.vmgt"));
    Control<QPushButton>(dialog, 1190)->click();
    // The edited values must be gone: the title goes from "Mine" to the site name token, and the
    // legend, switched off above, is checked again.
    EXPECT_EQ(Control<QLineEdit>(dialog, 1438)->text(), "%SiteName%");
    EXPECT_TRUE(Control<QRadioButton>(dialog, 1556)->isChecked());
    EXPECT_EQ(Control<QComboBox>(dialog, 1314)->currentData().toInt(), 2);
    EXPECT_EQ(Control<QLineEdit>(dialog, 1448)->text(), "1000");
    EXPECT_TRUE(Control<QCheckBox>(dialog, 1252)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(dialog, 1240)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(dialog, 1547)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(dialog, 1527)->isChecked());
}

TEST_F(GraphSettingsDialogTest, AnEqualMinimumAndMaximumIsRefusedWithTheParametersName)
{
    CDlgPopupDefaultRealTimeGraphParameterSettings dialog;
    LogGraphMode(dialog);
    TypeRange(dialog, 2, "5", "5");
    // Moves the selection off the faulty parameter, so that finding it on parameter 2 afterwards
    // shows that the refusal brought it back.
    SelectParameter(dialog, 1);
    ClickOk(dialog);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{RangeMessage(2)});
    EXPECT_EQ(SelectedItem(dialog), ItemOf(dialog, 2));
    // A refused range must stop OK before anything is written.
    EXPECT_FALSE(std::filesystem::exists(GraphFile()));
}

// A range is typed with the language's decimal sign or "." and shown back in the language's sign; a
// text that is not wholly a number is refused with the table's box.
TEST_F(GraphSettingsDialogTest, RangesAreReadAndShownInTheLanguagesSign)
{
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        // Lives for one pass of the loop, so each language has its own scope covering all five
        // cases.
        const ScopedLanguage scoped(language);
        const QString sign(QChar(language.sign));
        struct Case
        {
            QString maximum;
            bool passes;
        };
        // "7,2,5" is no number with either sign: a comma language finds two decimal signs, a point
        // language finds foreign characters. An empty maximum is refused as well and is not read
        // as zero.
        const Case cases[] = {{"7" + sign + "25", true}, {"7.25", true}, {"7,2,5", false}, {"7x", false},
                              {"", false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.maximum.toStdString());
            // Clears what an accepted earlier case may have written, so each case starts without a
            // graph file; removing a missing file is no error.
            std::filesystem::remove(GraphFile());
            CDlgPopupDefaultRealTimeGraphParameterSettings dialog;
            LogGraphMode(dialog);
            TypeRange(dialog, 2, "1" + sign + "5", c.maximum);
            // Boxes pile up in the fixture over all cases and languages, so the count just before
            // OK is the base for the one box a bad text must add.
            const std::size_t boxes = BoxTexts().size();
            if (c.passes) {
                // Selecting another parameter and coming back makes the dialog fill the fields
                // from its stored values. In a comma language "7.25" therefore returns as "7,250",
                // with three decimals.
                SelectParameter(dialog, 1);
                SelectParameter(dialog, 2);
                EXPECT_EQ(Control<QLineEdit>(dialog, 1404)->text(), "1" + sign + "500");
                EXPECT_EQ(Control<QLineEdit>(dialog, 1398)->text(), "7" + sign + "250");
            }
            ClickOk(dialog);
            EXPECT_EQ(dialog.result() == QDialog::Accepted, c.passes);
            if (!c.passes) {
                ASSERT_EQ(BoxTexts().size(), boxes + 1);
                EXPECT_EQ(BoxTexts().back(), MessageText(606).toStdString());
            }
        }
    }
}

// One click on OK reports both mistakes: the bad range does not end the checks, and its box comes
// before the one for the record count. Log mode is left off here, since the count is not refused
// there. The value 9 is just under the lower limit.
TEST_F(GraphSettingsDialogTest, BadDisplayRecordsAreReportedAfterABadRange)
{
    CDlgPopupDefaultRealTimeGraphParameterSettings dialog;
    dialog.SetGraphProperties(defaults);
    TypeRange(dialog, 2, "5", "5");
    Control<QLineEdit>(dialog, 1448)->setText("9");
    ClickOk(dialog);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{RangeMessage(2),
                                        "Please enter a value for display records between 10 and 50000."}));
}

TEST_F(GraphSettingsDialogTest, SaveTemplateWritesTheFileTheUserChose)
{
    const std::filesystem::path chosen = WorkingFolder() / "Elsewhere" / "Lake.vmgt";
    std::filesystem::create_directories(chosen.parent_path());
    CDlgPopupDefaultRealTimeGraphParameterSettings dialog;
    dialog.SetGraphProperties(defaults);
    Control<QLineEdit>(dialog, 1438)->setText("Lake");
    // The answer has to be set before the click, which opens the file prompt and saves in one go.
    prompts.AnswerFilePromptsWith(QString::fromStdString(chosen.string()));
    Control<QPushButton>(dialog, 1197)->click();
    ASSERT_EQ(prompts.FilePrompts().size(), 1u);
    // The prompt starts in the Templates folder, but that is only a suggestion: the file must land
    // in the chosen folder and leave no copy in Templates.
    EXPECT_TRUE(prompts.FilePrompts()[0].initialPath.endsWith("Templates/"));
    EXPECT_EQ(prompts.FilePrompts()[0].defaultSuffix, "vmgt");
    EXPECT_FALSE(std::filesystem::exists(WorkingFolder() / "Templates" / "Lake.vmgt"));
    CGraphStackProperties stored;
    ASSERT_EQ(GetSettingsInterface()->LoadObjectFromFile(chosen, stored), 1);
    EXPECT_EQ(stored.GetGraphAt(0)->title, u"Lake");
    EXPECT_TRUE(dialog.isVisible() || dialog.result() != QDialog::Accepted);

    // A template into a file that cannot be written says so.
    std::filesystem::create_directories(WorkingFolder() / "Blocked.vmgt");
    prompts.AnswerFilePromptsWith(QString::fromStdString((WorkingFolder() / "Blocked.vmgt").string()));
    Control<QPushButton>(dialog, 1197)->click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Unable to write in file."});
}

TEST_F(GraphSettingsDialogTest, ATemplateWithoutAGraphLeavesTheListAsItWas)
{
    const std::filesystem::path broken = WorkingFolder() / "Broken.vmgt";
    std::ofstream(broken) << "not a graph list";
    CDlgPopupDefaultGraphParameterSettings dialog;
    dialog.SetGraphProperties(defaults);
    // An edit not yet confirmed; finding it unchanged after the failed load shows that the dialog
    // kept the whole state and did not fall back to its starting list.
    Control<QLineEdit>(dialog, 1437)->setText("Typed");
    prompts.AnswerFilePromptsWith(QString::fromStdString(broken.string()));
    Control<QPushButton>(dialog, 1162)->click();
    EXPECT_EQ(Control<QLineEdit>(dialog, 1437)->text(), "Typed");

    // A real template replaces the list and everything typed.
    CGraphStackProperties other = defaults;
    other.GetGraphAt(0)->title = u"From file";
    const std::filesystem::path good = WorkingFolder() / "Good.vmgt";
    // Written through the same settings interface that reads it, so the file is a genuine template
    // whatever the storage format is.
    ASSERT_EQ(GetSettingsInterface()->SaveObjectToFile(good, other), 1);
    prompts.AnswerFilePromptsWith(QString::fromStdString(good.string()));
    Control<QPushButton>(dialog, 1162)->click();
    EXPECT_EQ(Control<QLineEdit>(dialog, 1437)->text(), "From file");
}

// Tries both limits from each side: 9 and 50001 are refused, 10 and 50000 accepted. An empty field
// is refused too.
TEST_F(GraphSettingsDialogTest, DisplayRecordsMustLieBetweenTenAndFiftyThousand)
{
    const struct
    {
        const char* text;
        bool accepted;
    } cases[] = {{"9", false}, {"50001", false}, {"", false}, {"10", true}, {"50000", true}};
    for (const auto& test : cases) {
        // A new sink for each case keeps the count to that case alone: no box when accepted,
        // exactly one when refused.
        RecordingPromptSink boxes{kMessageBoxIdOk};
        CDlgPopupDefaultGraphParameterSettings dialog;
        dialog.SetGraphProperties(defaults);
        Control<QLineEdit>(dialog, 1448)->setText(test.text);
        ClickOk(dialog);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, test.accepted) << test.text;
        EXPECT_EQ(boxes.Boxes().size(), test.accepted ? 0u : 1u) << test.text;
        if (test.accepted) {
            EXPECT_EQ(dialog.GetGraphProperties().numberOfGraphs, 1u);
        }
    }
}

TEST_F(GraphSettingsDialogTest, DefaultSettingsChecksRefuseBadValues)
{
    {
        CDlgPopupDefaultGraphParameterSettings dialog;
        dialog.SetGraphProperties(defaults);
        // The minimum is below the maximum, so the order of the two is fine; the range is refused
        // for its values, with a different text from the equal-range box.
        TypeRange(dialog, 1, "-5", "10");
        ClickOk(dialog);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    {
        CDlgPopupDefaultGraphParameterSettings dialog;
        dialog.SetGraphProperties(defaults);
        // A blank title is refused only along with the title option, so the option is switched on
        // first, and clicked only when off because a click toggles it.
        if (!Control<QCheckBox>(dialog, 1255)->isChecked()) {
            Control<QCheckBox>(dialog, 1255)->click();
        }
        // Three spaces count as an empty title.
        Control<QLineEdit>(dialog, 1437)->setText("   ");
        ClickOk(dialog);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    // One box from each dialog above, in the order of the two blocks. The size check is fatal
    // because both entries are indexed next.
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(BoxTexts()[0], "Please enter valid value.");
    EXPECT_EQ(BoxTexts()[1], "Empty title can not be saved with \"Show title\" option");
}

TEST_F(GraphSettingsDialogTest, AHiddenChannelOfAnUnlistedParameterIsStillChecked)
{
    CGraphStackProperties graphs = defaults;
    // Points into the local list, so the edits below are part of what the dialog receives.
    CGraphChannelProperties* unlisted = graphs.GetGraphAt(0)->FindChannelByParameter(5000);
    ASSERT_NE(unlisted, nullptr);
    unlisted->visible = 1;
    // With automatic scaling off the typed limits count, and 7 to 3 runs backwards. The user has
    // no row in which to see this, yet OK must still refuse it and name the parameter.
    unlisted->autoScale = 0;
    unlisted->minimum = 7;
    unlisted->maximum = 3;
    CDlgPopupDefaultGraphParameterSettings dialog;
    dialog.SetGraphProperties(graphs);
    EXPECT_EQ(ItemOf(dialog, 5000), -1);
    ClickOk(dialog);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{RangeMessage(5000)});
}

TEST_F(GraphSettingsDialogTest, DefaultSettingsEditTheirCopyAndTellBothPanels)
{
    CDlgPopupDefaultGraphParameterSettings dialog;
    dialog.SetGraphProperties(defaults);
    // Linear scale with "Elapsed Time" chosen stores mode 1.
    auto* series = Control<QComboBox>(dialog, 1314);
    Control<QRadioButton>(dialog, 1559)->click();
    EXPECT_FALSE(series->isEnabled());
    // The choice is made in code while the combo box is disabled; the click on the other scale
    // then brings it into use.
    series->setCurrentIndex(series->findData(1));
    Control<QRadioButton>(dialog, 1556)->click();
    // "Serial Number" appends its token at the end of the title.
    auto* tokens = Control<QComboBox>(dialog, 1286);
    tokens->setCurrentIndex(tokens->findData(4));
    Control<QLineEdit>(dialog, 1437)->setText("Site ");
    Control<QPushButton>(dialog, 1125)->click();
    EXPECT_EQ(Control<QLineEdit>(dialog, 1437)->text(), "Site %SerialNum%");
    // Every parameter unchecked is kept hidden.
    QStandardItemModel* model = Parameters(dialog);
    // Unchecking must not drop a channel: parameter 1 is still found in the edited graph
    // afterwards, with its visible flag at 0.
    for (int row = 0; row < model->rowCount(); ++row) {
        model->item(row)->setCheckState(Qt::Unchecked);
    }
    ClickOk(dialog);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // A copy of the result, so the graph reference taken next stays valid for the rest of the
    // test.
    CGraphStackProperties edited = dialog.GetGraphProperties();
    CGraphProperties& graph = *edited.GetGraphAt(0);
    EXPECT_EQ(graph.timeAxisScale, 1u);
    EXPECT_EQ(graph.title, u"Site %SerialNum%");
    EXPECT_EQ(graph.FindChannelByParameter(1)->visible, 0u);
    EXPECT_EQ(defaults.GetGraphAt(0)->FindChannelByParameter(1)->visible,
              1u); // the caller's list is untouched
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view.myData.messages,
              std::vector<WindowMessage>{WindowMessage::GraphViewDefaultSettingsChanged});
    // The home panel gets a refresh request before the change notice, while the other panel gets
    // the notice alone.
    EXPECT_EQ(view.home.messages,
              (std::vector<WindowMessage>{WindowMessage::HomeGraphViewRefreshRequest,
                                          WindowMessage::GraphViewDefaultSettingsChanged}));
}

TEST_F(GraphSettingsDialogTest, ConfigureStoresTheDefaultsOnOkAndStaysOpenWhenThatFails)
{
    CDlgPopupDefaultRealTimeGraphParameterSettings dialog;
    dialog.SetGraphProperties(defaults);
    dialog.StoreAsDefaultsOnOk(true);
    const std::filesystem::path stored = WorkingFolder() / "Templates" / "Default Graph Settings.vmgt";
    std::filesystem::create_directories(stored); // the template cannot be written
    ClickOk(dialog);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Unable to write in file."});
    // Deletes the blocking folder, which works because it is empty. The same dialog is then
    // confirmed again, which shows that a failed save leaves it usable.
    std::filesystem::remove(stored);
    ClickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Mere existence would not be enough, since the folder of the same name existed too.
    EXPECT_TRUE(std::filesystem::is_regular_file(stored));
}

} // namespace
