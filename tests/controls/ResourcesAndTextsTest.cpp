/*
 * Checks the picture resources, the colour and text helpers and the pop-up skin against the files
 * and tables they draw on. The bitmap tests compare loaded pictures with the files of the resource
 * folder, and the pop-up tests then use the same pictures as the measure for rendered dialogs. The
 * text tests set labels, titles and menu items by id and compare them with the expected words,
 * some of them under another language. The selected language outlives a single call, so a test
 * that changes it has to set it back for those that follow.
 */
#include "ControlsTestSupport.h"
#include "controls/BitmapResources.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ColorRef.h"
#include "controls/ControlIds.h"
#include "controls/LiteralTexts.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "foundation/MessageStringTable.h"
#include "foundation/SystemStringTable.h"
#include "support/RecordingMessageSink.h"
#include "support/ScopedLanguage.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <set>

namespace {

TEST(BitmapResourcesTest, EveryFileOfTheFolderLoadsByItsIdAndNoIdIsTakenTwice)
{
    const QDir folder(QStringLiteral(VELMORA_RESOURCE_DIR "/bitmaps"));
    const QStringList files = folder.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    std::set<int> ids;
    for (const QString& file : files) {
        bool isNumber = false;
        // The id is the part of the file name before the first '-', so a name starting "470-"
        // gives 470. A name without a '-' is taken whole, extension included, and fails the number
        // check.
        const int id = file.section(QLatin1Char('-'), 0, 0).toInt(&isNumber);
        ASSERT_TRUE(isNumber) << file.toStdString();
        // insert reports false in second when the id is already in the set, which means two files
        // claim the same number.
        EXPECT_TRUE(ids.insert(id).second) << "id " << id << " twice";
        const QPixmap loaded = LoadBitmapResource(id);
        ASSERT_FALSE(loaded.isNull()) << file.toStdString();
        // QImage's comparison also fails on unequal pixel formats, so the file's picture is first
        // converted to the format of the loaded one.
        EXPECT_EQ(loaded.toImage(), QImage(folder.filePath(file)).convertToFormat(loaded.toImage().format()))
            << file.toStdString();
    }
    for (const int first : {251, 1857, 396, 397, 395, 274, 275, 272, 470, 255}) {
        EXPECT_EQ(ids.count(first), 1u) << first;
    }
    EXPECT_TRUE(LoadBitmapResource(89999).isNull());
}

// A deferred picture gives the size of its file before it is decoded, and then the same picture as a
// plain load; an id without a file is null, size and picture alike.
TEST(BitmapResourcesTest, ADeferredBitmapKnowsItsSizeFirstAndDecodesWhatALoadGives)
{
    for (const auto& [id, path] : BitmapResourcePaths()) {
        const DeferredBitmap deferred(id);
        const QPixmap loaded = LoadBitmapResource(id);
        ASSERT_FALSE(deferred.IsNull()) << id;
        // Size is asked before Pixmap, while nothing has yet requested the picture from this
        // object.
        EXPECT_EQ(deferred.Size(), loaded.size()) << id;
        EXPECT_EQ(deferred.Pixmap().toImage(), loaded.toImage()) << id;
    }
    const DeferredBitmap missing(89999);
    EXPECT_TRUE(missing.IsNull());
    EXPECT_TRUE(missing.Size().isEmpty());
    EXPECT_TRUE(missing.Pixmap().isNull());
    EXPECT_TRUE(DeferredBitmap().Pixmap().isNull());
}

TEST(BitmapResourcesTest, TheSplashIsFramedInPureGreen)
{
    const QImage splash = LoadBitmapResource(470).toImage();
    EXPECT_EQ(splash.pixelColor(0, 0), QColor(0, 255, 0));
    // Without this check a picture that is green all over would pass too.
    EXPECT_NE(splash.pixelColor(splash.width() / 2, splash.height() / 2), QColor(0, 255, 0));
}

TEST(ColorRefTest, RedIsTheLowByte)
{
    // Red stays in the low byte, green moves up 8 bits and blue 16: E7, B5, 98 become 0x98B5E7.
    // The three channels differ, so a swapped pair would show.
    EXPECT_EQ(MakeColorRef(0xE7, 0xB5, 0x98), 0x98B5E7u);
    EXPECT_EQ(ColorRefToQColor(0xE7B598), QColor(0x98, 0xB5, 0xE7));
    EXPECT_EQ(QColorToColorRef(QColor(1, 2, 3)), 0x030201u);
}

class WidgetTextsTest : public testing::Test
{
protected:
    WidgetTextsTest()
    {
        // The label belongs to the parent widget and carries id 1000, the pair by which the tests
        // address it. The fixture is built anew for each test, so the text starts as "before"
        // every time.
        label = new QLabel("before", &parent);
        SetControlId(label, 1000);
    }
    QWidget parent;
    QLabel* label;
};

TEST_F(WidgetTextsTest, SuffixesAreAppendedByNumber)
{
    // Suffix 1 adds a colon, 2 adds three dots, and 3 leaves the text as given.
    SetDlgItemTextWithSuffix(&parent, 1000, "Name", 1);
    EXPECT_EQ(label->text(), QString("Name:"));
    SetDlgItemTextWithSuffix(&parent, 1000, "Open", 2);
    EXPECT_EQ(label->text(), QString("Open..."));
    SetDlgItemTextWithSuffix(&parent, 1000, "Site", 3);
    EXPECT_EQ(label->text(), QString("Site"));
    // An empty text is not written at all: the label keeps "Site" instead of showing a lone colon.
    SetDlgItemTextWithSuffix(&parent, 1000, "", 1);
    EXPECT_EQ(label->text(), QString("Site"));
    SetDlgItemTextWithSuffix(&parent, 1001, "Elsewhere", 0); // no such control
    SetDlgItemTextWithSuffix(nullptr, 1000, "Nowhere", 0);
    EXPECT_EQ(label->text(), QString("Site"));
}

TEST_F(WidgetTextsTest, TextsComeFromTheMessageTable)
{
    SetDlgItemTextById(&parent, 1000, 42, 0);
    EXPECT_EQ(label->text(), QString("Cancel"));
    SetWindowTextById(&parent, 41);
    EXPECT_EQ(parent.windowTitle(), QString("OK"));
    // The same call that set the window title of a plain widget above sets the visible text of a
    // label.
    SetWindowTextById(label, 41);
    EXPECT_EQ(label->text(), QString("OK"));
}

TEST_F(WidgetTextsTest, AnIdWithoutTextShowsOneBoxAndChangesNothing)
{
    // Has to exist before the call below, whose message box it records.
    RecordingMessageSink sink;
    SetWindowTextById(label, 99999);
    EXPECT_EQ(label->text(), QString("before"));
    ASSERT_EQ(sink.Requests().size(), 1u);
    EXPECT_EQ(sink.Requests()[0].text, u"Unable to load string from string table.");
}

TEST(MenuTextsTest, ItemsByPositionAndByCommandIncludingSubmenus)
{
    QMenu menu;
    QAction* first = menu.addAction("a");
    QMenu* sub = menu.addMenu("sub");
    QAction* inner = sub->addAction("b");
    SetControlId(inner, 32000);
    // With the fourth argument true, the second is a position in the menu; with false it is a
    // command id, which is also looked for in submenus. The fifth argument adds the three dots.
    SetMenuItemTextById(&menu, 0, 41, true, true);
    EXPECT_EQ(first->text(), QString("OK..."));
    SetMenuItemTextById(&menu, 32000, 42, false, false);
    EXPECT_EQ(inner->text(), QString("Cancel"));
    SetMenuItemTextById(&menu, 7, 42, true, false); // no such position
    SetMenuItemTextById(nullptr, 0, 42, true, false);
}

TEST_F(WidgetTextsTest, AMenuItemWhoseTableCutsItsShortcutKeepsTheKeyTheProgramBinds)
{
    constexpr int kRussian = 14;
    QMenu menu;
    // The shortcut in this text is where the missing L comes from later, so the action must hold
    // it before its text is replaced.
    QAction* note = menu.addAction(QStringLiteral("&Log Note...\tCtrl+Alt+L"));
    SetControlId(note, 1090);
    QAction* copy = menu.addAction(QStringLiteral("&Copy\tCtrl+C"));
    SetControlId(copy, 57634);
    ScopedLanguage russian(TestLanguage{kRussian, u',', "Russian"});
    // The Russian table's row is "\tПримечание &журнала..\tCtrl+Alt+".
    SetMenuItemTextById(&menu, 1090, 1225, false, false);
    // The row's leading tab is gone, and its cut "Ctrl+Alt+" is completed from the shortcut the
    // action had before.
    EXPECT_EQ(note->text().toStdString(), "Примечание &журнала..\tCtrl+Alt+L");
    // A whole shortcut of the table stays as the table writes it.
    SetMenuItemTextById(&menu, 57634, 1234, false, false);
    EXPECT_EQ(copy->text().toStdString(), "&Копировать\tCtrl+C");
}

TEST_F(WidgetTextsTest, ARowTheLanguagesTableKeepsInEnglishShowsTheProgramsForm)
{
    constexpr int kGerman = 5;
    constexpr uint32_t kEditMenuText = 1232; // "&Edit", English in the German table
    constexpr uint32_t kPsiNameText = 10366; // "pounds per square inch", English in the German table
    constexpr uint32_t kScheduledStartTimeText = 10154; // translated by the German table
    ScopedLanguage german(TestLanguage{kGerman, u',', "German"});
    EXPECT_EQ(MessageText(kEditMenuText), QStringLiteral("&Bearbeiten"));
    EXPECT_EQ(MessageText(kPsiNameText), QStringLiteral("Pfund pro Quadratzoll"));
    // The counterpart to the two rows above: a row that the table does translate.
    EXPECT_EQ(MessageText(kScheduledStartTimeText), QStringLiteral("Geplante Startzeit"));
}

TEST(PopupSkinTest, SkinsButtonsBannerLabelsAndBackground)
{
    // The checks below compare widget sizes with unscaled picture sizes, so the test fixes the
    // screen resolution instead of depending on the machine's.
    ScopedScreenDpi dpi(96, 96);
    QDialog dialog;
    dialog.resize(300, 200);
    auto* ok = new CBitmapButtonEx(&dialog);
    auto* cancel = new CBitmapButtonEx(&dialog);
    auto* banner = new CImageExt(&dialog);
    auto* label = new CLabel(&dialog);
    auto* check = new QCheckBox(&dialog);
    // Switched on beforehand, so that finding it off at the end shows that Apply cleared it.
    check->setAutoFillBackground(true);
    ok->move(200, 170);
    ASSERT_TRUE(CPopupSkin::Apply(&dialog, ok, cancel, banner));
    EXPECT_EQ(ok->toolTip(), QString("OK"));
    EXPECT_EQ(cancel->toolTip(), QString("Cancel"));
    EXPECT_EQ(ok->size(), LoadBitmapResource(396).size());
    EXPECT_EQ(banner->size(), LoadBitmapResource(1857).size());
    EXPECT_TRUE(HasTransparentStyle(label));
    EXPECT_FALSE(check->autoFillBackground());
    const QImage background = LoadBitmapResource(251).toImage();
    const QImage shown = Rendered(dialog);
    // Both pictures are read at the same coordinates, which fits a background laid from the
    // dialog's top left corner without scaling.
    EXPECT_EQ(shown.pixelColor(150, 100), background.pixelColor(150, 100));
    // One pixel inside the button's corner in the dialog corresponds to pixel (1, 1) of the
    // button's own picture.
    EXPECT_EQ(shown.pixelColor(ok->x() + 1, ok->y() + 1), LoadBitmapResource(396).toImage().pixelColor(1, 1));
}

// The foot of a pop-up: the band runs along the whole bottom edge with OK and Cancel on it, also when
// the dialog is taller than its controls need, so no strip of it stands apart under the buttons.
TEST(PopupSkinTest, TheFootIsTheBandAlongTheBottomEdgeWithOkAndCancelOnIt)
{
    ScopedScreenDpi dpi(96, 96);
    for (const int extraHeight : {0, 80}) {
        SCOPED_TRACE(extraHeight);
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* label = new CLabel(&dialog);
        label->setText(QStringLiteral("Download new data only"));
        layout->addWidget(label);
        const PopupFoot foot = AddPopupFoot(&dialog, layout);
        dialog.show();
        // The extra height is added to the size the dialog took when shown, so 0 tests the natural
        // height and 80 a dialog with room to spare.
        dialog.resize(dialog.width(), dialog.height() + extraHeight);
        // Places the widgets at once; otherwise the geometry read below could still be that from
        // before the resize.
        layout->activate();
        const QRect band = foot.banner->geometry();
        EXPECT_EQ(band.left(), 0);
        EXPECT_EQ(band.width(), dialog.width());
        // QRect::bottom() is the last row inside the rectangle, so in a dialog 200 pixels high it
        // is 199.
        EXPECT_EQ(band.bottom(), dialog.height() - 1);
        EXPECT_EQ(band.height(), LoadBitmapResource(1857).height());
        for (QWidget* button : {static_cast<QWidget*>(foot.ok), static_cast<QWidget*>(foot.cancel)}) {
            // The button's corner is mapped to dialog coordinates because its own position is
            // relative to its direct parent, which need not be the dialog.
            EXPECT_TRUE(band.contains(QRect(button->mapTo(&dialog, QPoint(0, 0)), button->size())));
        }
        EXPECT_GE(band.top(), label->geometry().bottom());
        // The band's picture (a gradient from top to bottom) in the corners of the bottom row.
        const QImage shown = Rendered(dialog);
        const QImage picture = LoadBitmapResource(1857).toImage();
        const QColor bottom = picture.pixelColor(0, picture.height() - 1);
        EXPECT_EQ(shown.pixelColor(0, shown.height() - 1), bottom);
        EXPECT_EQ(shown.pixelColor(shown.width() - 1, shown.height() - 1), bottom);
    }
}

TEST(PopupSkinTest, ABackgroundFillsADialogLargerThanItsPicture)
{
    ScopedScreenDpi dpi(96, 96);
    QDialog dialog;
    dialog.resize(900, 700);
    // Null is accepted for the buttons and the banner; the background is still applied.
    ASSERT_TRUE(CPopupSkin::Apply(&dialog, nullptr, nullptr, nullptr));
    const QImage background = LoadBitmapResource(251).toImage();
    const QImage shown = Rendered(dialog);
    const QColor corner = background.pixelColor(background.width() - 1, background.height() - 1);
    const QColor far = shown.pixelColor(890, 690);
    // The sample lies ten pixels in from the corner, so a small deviation is allowed: the
    // differences of the three channels may add up to 6, for example 2 in each.
    EXPECT_LE(std::abs(far.red() - corner.red()) + std::abs(far.green() - corner.green()) +
                  std::abs(far.blue() - corner.blue()),
              6);
}

} // namespace

TEST(LiteralTextsTest, EnglishLabelsOfATableRowShowTheLanguagesTextWithTheirSuffix)
{
    constexpr int kGermanTables = 5;
    SelectMessageStringTable(kGermanTables);
    LoadSystemStringOverride(kGermanTables);
    const QString units = LiteralText(QStringLiteral("Units:"));
    const QString edit = LiteralText(QStringLiteral("Edit..."));
    const QString start = LiteralText(QStringLiteral("Start Time:"));
    const QString own = LiteralText(QStringLiteral("Baro Pressure:"));
    // Both tables go back to 0 before the first check, so the German texts had to be fetched
    // above, and later tests do not inherit German.
    SelectMessageStringTable(0);
    LoadSystemStringOverride(0);
    EXPECT_EQ(units, QStringLiteral("Einheiten:"));
    EXPECT_EQ(edit, QStringLiteral("Bearbeiten..."));
    EXPECT_EQ(start, QStringLiteral("Startzeit:"));
    // A text no row holds stays as it is.
    EXPECT_EQ(own, QStringLiteral("Baro Pressure:"));
    // The literal that gave "Einheiten:" above is English again, so the answer follows the table
    // selected at the time of the call.
    EXPECT_EQ(LiteralText(QStringLiteral("Units:")), QStringLiteral("Units:"));
}
