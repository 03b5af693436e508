/*
 * Builds one small dialog in two ways, as a CTWDialog and as a plain QDialog with CPopupSkin
 * applied, and drives it with synthetic mouse and key events to see which button Enter presses.
 * The buttons append a letter to one string, B for Browse and O for OK, so that string records
 * both the number and the order of presses. The tests loop over the two kinds and build a fresh
 * dialog per pass, which must be shown and active before the focus can be followed.
 */
#include "controls/CBitmapButtonEx.h"
#include "controls/CTWDialog.h"
#include "controls/ControlIds.h"
#include "controls/PopupSkin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// A dialog as the program builds them: a text field, a Browse button before OK in the focus chain, a
// radio button and OK; which of the buttons Enter pressed.
struct EnterDialog
{
    // The click handlers capture this, so the object must stay at one address; the makers
    // therefore hand it out in a unique_ptr. The controls are children of the dialog and die with
    // it.
    explicit EnterDialog(std::unique_ptr<QDialog> made) : dialog(std::move(made))
    {
        auto* layout = new QVBoxLayout(dialog.get());
        // Qt's Tab order starts as the order of creation, which puts Browse before OK.
        field = new QLineEdit(dialog.get());
        browse = new QPushButton(QStringLiteral("Browse"), dialog.get());
        radio = new QRadioButton(QStringLiteral("Move"), dialog.get());
        ok = new CBitmapButtonEx(dialog.get());
        SetControlId(ok, kIdOk);
        ok->setText(QStringLiteral("OK"));
        for (QWidget* control : std::initializer_list<QWidget*>{field, browse, radio, ok}) {
            layout->addWidget(control);
        }
        QObject::connect(browse, &QPushButton::clicked, [this] { pressed += "B"; });
        QObject::connect(ok, &QPushButton::clicked, [this] { pressed += "O"; });
    }

    std::unique_ptr<QDialog> dialog;
    QLineEdit* field = nullptr;
    QPushButton* browse = nullptr;
    QRadioButton* radio = nullptr;
    CBitmapButtonEx* ok = nullptr;
    std::string pressed;
};

struct DialogKind
{
    const char* name;
    std::function<std::unique_ptr<EnterDialog>()> make;
};

const DialogKind kKinds[] = {{"program dialog",
                              [] {
                                  auto made = std::make_unique<EnterDialog>(std::make_unique<CTWDialog>());
                                  // Create runs after the constructor has added the controls, so
                                  // OK already carries its id. The cast holds because this maker
                                  // passed in a CTWDialog.
                                  static_cast<CTWDialog*>(made->dialog.get())->Create(nullptr);
                                  return made;
                              }},
                             {"skinned pop-up", [] {
                                  auto made = std::make_unique<EnterDialog>(std::make_unique<QDialog>());
                                  CPopupSkin::Apply(made->dialog.get(), made->ok, nullptr, nullptr);
                                  return made;
                              }}};

void ShowActive(QDialog& dialog)
{
    dialog.show();
    dialog.activateWindow();
    // A failed ASSERT returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

TEST(DefaultButtonRule, EnterPressesOkAfterTypingAClickedRadioOrAClickedButton)
{
    enum Before
    {
        kTyped,
        kRadioClicked,
        kBrowseClicked
    };
    for (const DialogKind& kind : kKinds) {
        for (const Before before : {kTyped, kRadioClicked, kBrowseClicked}) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(before));
            auto d = kind.make();
            ShowActive(*d->dialog);
            QTest::mouseClick(d->field, Qt::LeftButton);
            QTest::keyClicks(d->field, "/data");
            if (before == kRadioClicked) {
                QTest::mouseClick(d->radio, Qt::LeftButton);
            } else if (before == kBrowseClicked) {
                QTest::mouseClick(d->browse, Qt::LeftButton);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The click on Browse itself adds the B; Enter must then add O and not a second B.
            EXPECT_EQ(d->pressed, before == kBrowseClicked ? "BO" : "O");
            EXPECT_TRUE(d->ok->isDefault());
        }
    }
}

TEST(DefaultButtonRule, EnterPressesAButtonTheUserTabbedToAndOkAgainOnceTheFocusMovesOn)
{
    for (const DialogKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        auto d = kind.make();
        ShowActive(*d->dialog);
        d->field->setFocus();
        QTest::keyClick(d->field, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), d->browse);
        QTest::keyClick(d->browse, Qt::Key_Return);
        EXPECT_EQ(d->pressed, "B");
        QTest::keyClick(d->browse, Qt::Key_Tab);
        // The key goes to whichever control took the focus from Browse.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(d->pressed, "BO");
    }
}

} // namespace
