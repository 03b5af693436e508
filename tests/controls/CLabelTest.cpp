/*
 * Checks a label's drawing, fonts, size hints and links. Drawing is tested by rendering labels
 * into images and either reading single pixels, looking for dark ones on white, or comparing a
 * label with a second one set up to look as the first should. The link tests click a label while
 * OpenedLinks stands in for the desktop and records each address, so nothing is really opened. The
 * choice of what a link opens is also tested on its own through LinkTarget, with a table of
 * accepted and refused targets.
 */
#include "controls/CLabel.h"
#include "ControlsTestSupport.h"
#include "controls/ControlIds.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QTest>
#include <QUrl>

namespace {

struct BandCase
{
    int width;
    // The column whose pixel is read; the row is fixed at 5, the middle of the label.
    int x;
    std::tuple<int, int, int> color;
};

class LabelGradientTest : public testing::TestWithParam<BandCase>
{
};

// Each channel is mixed per band and cut to a whole number. With 100 bands, band 1 has red 255 *
// 99 / 100 = 252 and blue 255 * 1 / 100 = 2; band 99 has them the other way round. With 60 bands,
// band 1 gives 255 * 59 / 60 = 250 and 255 / 60 = 4. The band number stops one short of the count,
// so the end colour itself is not reached.
TEST_P(LabelGradientTest, RedToBlueInIntegerBands)
{
    const BandCase& c = GetParam();
    CLabel label;
    label.resize(c.width, 10);
    label.SetBkColor(QColor(255, 0, 0), QColor(0, 0, 255), 1);
    EXPECT_EQ(PixelOf(Rendered(label), c.x, 5), c.color);
}

INSTANTIATE_TEST_SUITE_P(Bands, LabelGradientTest,
                         testing::Values(
                             // 400 pixels: 100 bands of 4.
                             BandCase{400, 0, {255, 0, 0}}, BandCase{400, 3, {255, 0, 0}},
                             BandCase{400, 4, {252, 0, 2}}, BandCase{400, 7, {252, 0, 2}},
                             BandCase{400, 396, {2, 0, 252}}, BandCase{400, 399, {2, 0, 252}},
                             // 60 pixels: 60 bands of one; the last is not the end colour.
                             BandCase{60, 1, {250, 0, 4}}, BandCase{60, 59, {4, 0, 250}}));

// The edges of a QRect are inclusive, hence the <= in both loops. The limit of 80 takes in dark
// grey as well as black, since smoothed letters may have few pure black pixels. The area has to
// lie within the image.
bool HasDarkPixel(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y).lightness() < 80) {
                return true;
            }
        }
    }
    return false;
}

// Black on white, so a dark pixel can come only from the text. The label is returned so that a
// test can chain further setters.
CLabel& WhiteLabel(CLabel& label, const QString& text)
{
    label.resize(200, 100);
    label.SetBkColor(Qt::white).SetTextColor(Qt::black).SetText(text);
    return label;
}

TEST(LabelTextTest, CarriageReturnLineFeedIsOneLineBreak)
{
    CLabel crlf;
    CLabel lf;
    WhiteLabel(crlf, "Level\r\nDepth");
    WhiteLabel(lf, "Level\nDepth");
    EXPECT_EQ(Rendered(crlf), Rendered(lf));
}

TEST(LabelTextTest, AWrappedTextTakesItsLastTwoWordsToTheLastLine)
{
    CLabel wrapped;
    CLabel broken;
    WhiteLabel(wrapped, "Reference is set");
    // The expected picture, with the break written out. "Reference is" would fit on the first
    // line, yet the label is to keep "is set" together on the last one.
    WhiteLabel(broken, "Reference\nis set");
    // Room for the first two words, not for all three.
    const int width = wrapped.fontMetrics().horizontalAdvance(QStringLiteral("Reference is")) + 4;
    // Both labels get the same new size, because images of different sizes never compare equal.
    wrapped.resize(width, 100);
    broken.resize(width, 100);
    EXPECT_EQ(Rendered(wrapped), Rendered(broken));
}

TEST(LabelTextTest, CentreImageCentresOneLineBothWaysAndALineBreakOnlyAcross)
{
    CLabel single;
    CLabel twoLines;
    WhiteLabel(single, "X").SetStaticStyle(CLabel::kStaticCenterImage);
    WhiteLabel(twoLines, "X\r\nY").SetStaticStyle(CLabel::kStaticCenterImage);
    const QImage one = Rendered(single);
    // The label is 100 high. One line stands in the middle, leaving the top 30 rows empty and
    // showing in rows 30 to 69.
    EXPECT_FALSE(HasDarkPixel(one, QRect(0, 0, 200, 30)));
    EXPECT_TRUE(HasDarkPixel(one, QRect(80, 30, 40, 40)));
    // With a line break in the text the first line starts at the top, within rows 0 to 19, and is
    // centred only from side to side.
    EXPECT_TRUE(HasDarkPixel(Rendered(twoLines), QRect(80, 0, 40, 20)));
}

TEST(LabelTextTest, FlashingTextDisappearsIntoTheBackgroundUntilStopped)
{
    CLabel label;
    WhiteLabel(label, "Alarm");
    label.FlashText(true);
    // Drawn right after the start, without waiting for a timer: flashing begins with the text
    // hidden.
    EXPECT_FALSE(HasDarkPixel(Rendered(label), label.rect()));
    label.FlashText(false);
    EXPECT_TRUE(HasDarkPixel(Rendered(label), label.rect()));
}

TEST(LabelTextTest, TransparentLabelShowsItsParent)
{
    QWidget parent;
    parent.resize(200, 60);
    QPalette colours = parent.palette();
    colours.setColor(QPalette::Window, QColor(30, 90, 160));
    parent.setPalette(colours);
    // Without this the parent would not paint the palette's colour, and there would be nothing to
    // see through the transparent label.
    parent.setAutoFillBackground(true);
    auto* opaque = new CLabel(&parent);
    auto* transparent = new CLabel(&parent);
    opaque->setGeometry(0, 0, 100, 60);
    transparent->setGeometry(100, 0, 100, 60);
    opaque->SetBkColor(QColor(250, 250, 250));
    transparent->SetTransparent(true);
    EXPECT_TRUE(HasTransparentStyle(transparent));
    const QImage image = Rendered(parent);
    // The labels lie side by side, each 100 wide, so column 150 falls in the transparent one and
    // column 50 in the opaque one.
    EXPECT_EQ(PixelOf(image, 150, 55), std::make_tuple(30, 90, 160));
    EXPECT_EQ(PixelOf(image, 50, 55), std::make_tuple(250, 250, 250));
}

TEST(LabelTextTest, FollowsItsWidgetFontUntilAFontSetterRuns)
{
    CLabel follows;
    CLabel bolded;
    CLabel reference;
    for (CLabel* label : {&follows, &bolded, &reference}) {
        WhiteLabel(*label, "Depth");
    }
    QFont large = follows.font();
    large.setPixelSize(30);
    // Set through QWidget, this font counts for the label as long as none of its own font setters
    // has run. The reference label gets the same font through such a setter and must look the
    // same.
    follows.setFont(large);
    reference.SetLogFont(large);
    EXPECT_EQ(Rendered(follows), Rendered(reference));
    // From here on the label keeps its own font, made from the one it had. The larger font set
    // next is ignored, so the picture differs from the 30-pixel reference.
    bolded.SetFontBold(true);
    bolded.setFont(large); // a set font stays
    EXPECT_NE(Rendered(bolded), Rendered(reference));
}

// A layout gives a label the room its size hints ask; they measure the font the label draws with.
TEST(LabelTextTest, SizeHintsMeasureTheFontTheFontSettersChose)
{
    const QString text = QStringLiteral("Entrez la référence de niveau de l'eau souterraine");
    CLabel label;
    label.setText(text);
    label.SetFontBold(true).SetFontSize(14);
    // Measured with CurrentFont, the font used for drawing, and not with the widget's font, which
    // need not be bold or of size 14.
    const QFontMetrics drawn(label.CurrentFont());
    EXPECT_GE(label.sizeHint().width(), drawn.horizontalAdvance(text));
    EXPECT_GE(label.minimumSizeHint().height(), drawn.height());

    label.setWordWrap(true);
    constexpr int kWidth = 150;
    // Measures the wrapped text with the label's own flags. The height of 1000 is only ample room;
    // the rectangle returned is as tall as the lines need.
    const QRect wrapped =
        drawn.boundingRect(QRect(0, 0, kWidth, 1000), label.TextFlags(text) | Qt::TextWordWrap, text);
    EXPECT_GE(label.heightForWidth(kWidth), wrapped.height());
}

TEST(LabelTextTest, TextTakesThePalettesColourUntilOneIsSet)
{
    CLabel label;
    label.resize(120, 40);
    label.SetBkColor(Qt::white).SetText("Depth");
    QPalette colours = label.palette();
    colours.setColor(QPalette::WindowText, QColor(0, 0, 250));
    label.setPalette(colours);
    // Asks for an exact match, so it finds pixels fully covered by a letter and not the blended
    // ones at its edges.
    const auto hasColour = [](const QImage& image, const QColor& colour) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(hasColour(Rendered(label), QColor(0, 0, 250)));
    label.SetTextColor(QColor(250, 0, 0));
    EXPECT_TRUE(hasColour(Rendered(label), QColor(250, 0, 0)));
    // Once the label has a colour of its own, no trace of the palette's colour may be left.
    EXPECT_FALSE(hasColour(Rendered(label), QColor(0, 0, 250)));
}

TEST(LabelTextTest, BorderPenFollowsTheSecondText)
{
    CLabel label;
    label.resize(50, 30);
    label.SetBkColor(Qt::white).SetBorderPen(QColor(200, 0, 0), 1, 0);
    EXPECT_EQ(PixelOf(Rendered(label), 0, 0), std::make_tuple(200, 0, 0));
    label.SetDrawFlags(true, true); // one pixel down and right
    const QImage moved = Rendered(label);
    // The border has moved with the text, so the corner shows the background again.
    EXPECT_EQ(PixelOf(moved, 0, 0), std::make_tuple(255, 255, 255));
    EXPECT_EQ(PixelOf(moved, 1, 1), std::make_tuple(200, 0, 0));
}

// Catches every link the label tries to open.
class OpenedLinks : public QObject
{
    Q_OBJECT

public:
    // QDesktopServices keeps its handlers for the whole process and calls them by name, so Open
    // has to remain a slot taking one QUrl. An object of this class must exist before a label is
    // clicked; otherwise the address would go to the real desktop. The schemes include those a
    // label must refuse, so that a wrongly opened one is caught as well.
    OpenedLinks()
    {
        for (const char* scheme : {"http", "https", "mailto", "file", "ftp", "javascript", "smb"}) {
            QDesktopServices::setUrlHandler(scheme, this, "Open");
        }
    }
    // The handlers point at this object and have to go with it. The list must match the one in the
    // constructor, or a scheme would be left pointing at a destroyed object.
    ~OpenedLinks() override
    {
        for (const char* scheme : {"http", "https", "mailto", "file", "ftp", "javascript", "smb"}) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }
    // In the order the links were opened.
    QList<QUrl> urls;

public slots:
    void Open(const QUrl& url) { urls.append(url); }
};

TEST(LabelLinkTest, NotifyReportsTheClickAndOpensNothing)
{
    OpenedLinks opened;
    CLabel label;
    label.resize(100, 20);
    // The id comes back as the first value of the Notified signal, which tells the receiver which
    // label was clicked.
    SetControlId(&label, 1234);
    label.SetText("https://example.org").SetLink(true, true);
    QList<std::pair<int, int>> notes;
    QObject::connect(&label, &CLabel::Notified, [&notes](int id, int code) { notes.append({id, code}); });
    QTest::mouseClick(&label, Qt::LeftButton);
    // One click gives exactly one notice. With the second argument of SetLink true, the address in
    // the text is not opened.
    EXPECT_EQ(notes, (QList<std::pair<int, int>>{{1234, 0x8200}}));
    EXPECT_TRUE(opened.urls.isEmpty());
}

TEST(LabelLinkTest, WebAndMailLinksOpenThroughTheDesktop)
{
    OpenedLinks opened;
    CLabel web;
    web.resize(100, 20);
    // The address set with SetLinkUrl is opened, and the text is only what the reader sees.
    web.SetText("Our home page").SetLinkUrl("https://example.org/velmora").SetLink(true, false);
    QTest::mouseClick(&web, Qt::LeftButton);
    CLabel mail;
    mail.resize(100, 20);
    // A mail link takes the address from the text and puts "mailto:" before it.
    mail.SetText("support@example.org").SetMailLink(true, false);
    QTest::mouseClick(&mail, Qt::LeftButton);
    EXPECT_EQ(opened.urls,
              (QList<QUrl>{QUrl("https://example.org/velmora"), QUrl("mailto:support@example.org")}));
}

TEST(LabelLinkTest, AnUnsafeTargetOpensNothingWhenClicked)
{
    OpenedLinks opened;
    CLabel label;
    label.resize(100, 20);
    // No address is set, so the text itself is the target; its file scheme is refused and the
    // click has no effect.
    label.SetText("file:///etc/passwd").SetLink(true, false);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_TRUE(opened.urls.isEmpty());
}

struct LinkCase
{
    // One of the label's link kinds; it decides whether url or text is looked at.
    int kind;
    // For a web link an empty url means that the text is the target.
    const char* url;
    const char* text;
    const char* expected; // null: opens nothing
};

class LabelLinkTargetTest : public testing::TestWithParam<LinkCase>
{
};

TEST_P(LabelLinkTargetTest, OnlyWebAndPlainMailTargetsOpen)
{
    const LinkCase& c = GetParam();
    const auto target = CLabel::LinkTarget(c.kind, c.url, c.text);
    if (c.expected) {
        // Stops here when there is no target, since the next line reads it.
        ASSERT_TRUE(target);
        EXPECT_EQ(target->toString(), QString(c.expected));
    } else {
        EXPECT_FALSE(target) << target->toString().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LabelLinkTargetTest,
    testing::Values(LinkCase{CLabel::kWebLink, "", "http://example.org", "http://example.org"},
                    LinkCase{CLabel::kWebLink, "HTTPS://example.org/a?b=1", "x", "https://example.org/a?b=1"},
                    LinkCase{CLabel::kWebLink, "", "file:///etc/passwd", nullptr},
                    LinkCase{CLabel::kWebLink, "javascript:alert(1)", "x", nullptr},
                    LinkCase{CLabel::kWebLink, "ftp://example.org/f", "x", nullptr},
                    LinkCase{CLabel::kWebLink, "", "/usr/bin/xterm", nullptr},
                    LinkCase{CLabel::kWebLink, "", "smb://host/share", nullptr},
                    LinkCase{CLabel::kWebLink, "http://", "x", nullptr},
                    LinkCase{CLabel::kMailLink, "https://example.org", "a.b@example.org",
                             "mailto:a.b@example.org"},
                    LinkCase{CLabel::kMailLink, "", "a@example.org?attach=/home/u/.ssh/id_rsa", nullptr},
                    LinkCase{CLabel::kMailLink, "", "a@example.org,b@example.org", nullptr},
                    LinkCase{CLabel::kMailLink, "", "not an address", nullptr},
                    LinkCase{CLabel::kNoLink, "https://example.org", "https://example.org", nullptr}));

} // namespace

#include "CLabelTest.moc"
