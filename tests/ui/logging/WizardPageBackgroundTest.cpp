// The background picture of a log set-up wizard page: the page is never smaller than it, and a page
// that grew for its texts is covered by it to its edges, so that no control stands beside it.

#include "WizardPageFixture.h"

#include "controls/BitmapResources.h"
#include "controls/CDpiTools.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateLinear.h"

#include <QImage>

namespace {

using LinearPage = CDlgWizardLogSetupSamplingRateLinear;

// The colour a few pixels in from the right edge, half way down.
QColor RightEdgeColour(const QImage& image)
{
    return image.pixelColor(image.width() - 10, image.height() / 2);
}

} // namespace

TEST_F(WizardPageTest, APageIsNeverSmallerThanItsPicture)
{
    ConnectTo(1);
    auto page = MakePage<LinearPage>();
    const QSize picture = CDpiTools().ScaleSize(LoadBitmapResource(LinearPage::kBackgroundBitmap).size());
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_GE(page->minimumSizeHint().width(), picture.width());
    EXPECT_GE(page->minimumSizeHint().height(), picture.height());
    EXPECT_GE(page->sizeHint().width(), picture.width());
}

TEST_F(WizardPageTest, APageWiderThanItsPictureIsCoveredToItsRightEdge)
{
    ConnectTo(1);
    auto page = MakePage<LinearPage>();
    const QImage picture = LoadBitmapResource(LinearPage::kBackgroundBitmap).toImage();
    ASSERT_FALSE(picture.isNull());
    const QSize scaled = CDpiTools().ScaleSize(picture.size());
    // A plain colour under the page, unlike the picture's edge.
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 255));
    page->setPalette(palette);
    page->setAutoFillBackground(true);
    page->resize(scaled.width() + 120, scaled.height());
    const QImage shown = page->grab().toImage();
    const QColor edge = RightEdgeColour(picture);
    const QColor right = RightEdgeColour(shown);
    EXPECT_NEAR(right.red(), edge.red(), 8);
    EXPECT_NEAR(right.green(), edge.green(), 8);
    EXPECT_NEAR(right.blue(), edge.blue(), 8);
}
