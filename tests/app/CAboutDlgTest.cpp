/*
 * Tests the system information text apart from the dialog, by formatting hand-filled facts, and
 * then the dialog itself through its control ids. The dialog takes its facts in the constructor,
 * so the tests do not depend on the machine they run on. The picture is judged by its rendered
 * pixels.
 */
#include "app/CAboutDlg.h"

#include "controls/CLabel.h"
#include "controls/ControlIds.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>

namespace {

TEST(SystemInformationTest, UnreadableOsAndDiskShowBlanksAndZero)
{
    // Fields left at their defaults stand for facts that could not be read: the two system lines
    // stay empty after the tab and the free disk space reads 0.
    SystemFacts facts;
    facts.totalMemoryKb = 8388608;
    EXPECT_EQ(
        std::u16string(FormatSystemInformation(facts).View()),
        u" Operating System:\r\n\t \r\n\t \r\n\r\n Hardware:\r\n\tTotal Memory: 8388608KB\r\n\tFree Disk "
        u"Space: 0KB");
}

TEST(SystemInformationTest, ServicePackLineGoesFirst)
{
    SystemFacts facts;
    facts.servicePack = 2;
    facts.osProductName = u"Debian GNU/Linux 12 (bookworm)";
    facts.osVersionText = u"6.1.0-18-amd64";
    // A 32-bit count would wrap and show 705032704 instead.
    facts.freeDiskKb = 5000000000ull; // above 32 bits
    const std::u16string text(FormatSystemInformation(facts).View());
    // The leading space belongs to the start of the block, so "Operating System:" loses it once
    // the service pack line goes first.
    EXPECT_TRUE(text.starts_with(u" Velmora Service Pack 2\r\n\r\nOperating System:\r\n\tDebian GNU/Linux 12 "
                                 u"(bookworm)\r\n\t6.1.0-18-amd64\r\n"))
        << std::string(text.begin(), text.end());
    EXPECT_TRUE(text.ends_with(u"Free Disk Space: 5000000000KB"));
}

TEST(AboutDialogTest, ShowsTitleVersionAndTheBlockAndClosesWithOk)
{
    SystemFacts facts;
    facts.totalMemoryKb = 1024;
    CAboutDlg dialog(facts);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Velmora\u00ae 5 Plus"));
    const auto* version = FindControl<CLabel>(&dialog, kAboutVersionLabel);
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(version->text().startsWith(QStringLiteral("Velmora\u00ae 5 Plus Version: ")))
        << version->text().toStdString();
    const auto* information = FindControl<CLabel>(&dialog, kAboutSystemInfoLabel);
    ASSERT_NE(information, nullptr);
    EXPECT_TRUE(information->text().contains(QStringLiteral("Total Memory: 1024KB")));
    EXPECT_EQ(FindControl<CLabel>(&dialog, kAboutSystemInfoTitle)->text(),
              QStringLiteral("System Information"));
    auto* close = FindControl<QPushButton>(&dialog, kAboutCloseButton);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    dialog.show();
    // click() runs the connected slots before it returns, so the result can be read at once.
    close->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(AboutDialogTest, ThePictureShowsItsDrawingWithTheRedKeyedOut)
{
    CAboutDlg dialog(SystemFacts{});
    dialog.show();
    auto* picture = FindControl<QWidget>(&dialog, kAboutPicture);
    ASSERT_NE(picture, nullptr);
    EXPECT_GE(picture->width(), 96);
    EXPECT_GE(picture->height(), 128);
    const QImage shown = picture->grab().toImage();
    int keyPixels = 0;
    int drawn = 0;
    // Sampling one pixel in four each way is enough: the least size of 96 by 128 gives 24 * 32 =
    // 768 samples at a pixel ratio of 1.
    for (int y = 0; y < shown.height(); y += 4) {
        for (int x = 0; x < shown.width(); x += 4) {
            const QColor c = shown.pixelColor(x, y);
            // An exact match: a single sampled pixel of pure red fails the test.
            keyPixels += c == QColor(255, 0, 0) ? 1 : 0;
            // White and grey have equal red and blue, so a plain background does not count as
            // drawn.
            drawn += c.blue() > c.red() + 60 ? 1 : 0; // the water
        }
    }
    EXPECT_EQ(keyPixels, 0);
    EXPECT_GT(drawn, 10);
}

} // namespace
