/*
 * Checks the SVG drawings carried as Qt resources against the files in the source folder and
 * against the names and sizes the screens use. The suite setup makes the GUI application and calls
 * the resource initialiser once, before the first test. The tables of screen images hold names
 * ending in .png, which resourcePath turns into .svg resource paths. The last tests render the
 * lightning frames and compare them pixel by pixel, with thresholds that let small rendering
 * differences pass.
 */
#include "resources/Resources.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rendering text and loading fonts needs a GUI application; one for the whole run.
void ensureApplication()
{
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // must be static; locals would dangle once the function returned.
    static int argc = 1;
    static char name[] = "norvalis_resources_tests";
    static char* argv[] = {name, nullptr};
    // The static pointer makes later calls do nothing, and as it is never deleted, no application
    // destructor runs while the process exits.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// Collects Qt's SVG parser complaints: a drawing with an unparsed element still counts as
// valid for QSvgRenderer, but renders wrong.
QStringList svgWarnings;

void collectSvgWarnings(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // The category can be null, which std::string must not be given. While this handler is
    // installed, messages of other categories are dropped, not passed on.
    if (context.category && std::string(context.category) == "qt.svg")
        svgWarnings << message;
}

class Artwork : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureApplication();
        norvalis::norvalisInitResources();
    }

    static QString resourcePath(const QString& screenName)
    {
        // Works on a copy because replace changes the string in place: "izan_home_blue_bg.9.png"
        // becomes ":/images/izan_home_blue_bg.9.svg".
        QString file = screenName;
        file.replace(".png", ".svg");
        return ":/images/" + file;
    }

    static QImage render(const QString& path)
    {
        QSvgRenderer renderer(path);
        // Twice the natural size, so a 40 by 121 drawing gives 80 by 242 pixels. A new QImage
        // holds uninitialised memory, hence the transparent fill before painting.
        QImage image(renderer.defaultSize() * 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        return image;
    }
};

QStringList sourceImages()
{
    return QDir(NORVALIS_SOURCE_DIR "/resources/images").entryList({"*.svg"}, QDir::Files, QDir::Name);
}

TEST_F(Artwork, EverySourceDrawingIsAResourceAndNothingElseIs)
{
    const QStringList sources = sourceImages();
    // An empty list, as from a wrong source folder, would let the loops of the other tests pass
    // without checking a single drawing.
    ASSERT_FALSE(sources.isEmpty());
    // Both lists are sorted by name, so they compare element by element. The resource side has no
    // *.svg filter, so a file of another type there fails too.
    EXPECT_EQ(QDir(":/images").entryList(QDir::Files, QDir::Name), sources);
}

TEST_F(Artwork, EveryDrawingParsesCleanlyWithMatchingNaturalSize)
{
    for (const QString& file : sourceImages()) {
        SCOPED_TRACE(file.toStdString());
        svgWarnings.clear();
        // QSvgRenderer parses in its constructor, so the handler surrounds just that line and is
        // put back before an expectation can report anything.
        QtMessageHandler previous = qInstallMessageHandler(collectSvgWarnings);
        QSvgRenderer renderer(":/images/" + file);
        qInstallMessageHandler(previous);
        EXPECT_TRUE(renderer.isValid());
        EXPECT_EQ(svgWarnings.join("; ").toStdString(), "");
        EXPECT_GT(renderer.defaultSize().width(), 0);
        EXPECT_GT(renderer.defaultSize().height(), 0);
        // The natural size is the size in points; the drawing coordinates must agree with it.
        EXPECT_EQ(renderer.viewBoxF().size(), QSizeF(renderer.defaultSize()));
    }
}

TEST_F(Artwork, DrawingsEmbedNoBitmaps)
{
    for (const QString& file : sourceImages()) {
        QFile svg(":/images/" + file);
        ASSERT_TRUE(svg.open(QIODevice::ReadOnly)) << file.toStdString();
        const QByteArray text = svg.readAll();
        EXPECT_FALSE(text.contains("<image") || text.contains("data:")) << file.toStdString();
    }
}

// The images the live screen names, with the natural sizes its frames are laid out for.
struct NamedImage {
    const char* name;
    int width;
    int height;
};

const std::vector<NamedImage> liveScreenImages = {
    {"izan_contrast_tab.png", 320, 44},
    {"izan_home_bg.png", 320, 530},
    {"izan_home_blue_bg.9.png", 300, 125},
    {"izan_all_line.png", 320, 2},
    {"izan_scenario_details_button.png", 45, 20},
    {"flash.png", 25, 25},
    {"izan_home_lightning_l1.png", 40, 121},
    {"izan_home_lightning_l2.png", 40, 121},
    {"izan_home_lightning_l3.png", 40, 121},
    {"izan_home_lightning_l4.png", 40, 121},
    {"izan_home_lightning_l5.png", 40, 121},
    {"izan_home_lightning_l6.png", 40, 121},
    {"izan_home_lightning_r1.png", 40, 121},
    {"izan_home_lightning_r2.png", 40, 121},
    {"izan_home_lightning_r3.png", 40, 121},
    {"izan_home_lightning_r4.png", 40, 121},
    {"izan_home_lightning_r5.png", 40, 121},
    {"izan_home_lightning_r6.png", 40, 121},
    {"izan_home_tab_down_bg.9.png", 320, 60},
    {"izan_home_button_record.png", 102, 56},
    {"background.png", 320, 337},
    {"izan_home_button_information.png", 44, 44},
    {"izan_home_button_history.png", 44, 44},
    {"izan_home_button_save.png", 44, 44},
    {"izan_home_left_back.png", 44, 44},
    {"izan_home_button_back.png", 44, 44},
};

TEST_F(Artwork, LiveScreenImagesExistAtTheirLayoutSize)
{
    for (const NamedImage& image : liveScreenImages) {
        SCOPED_TRACE(image.name);
        QSvgRenderer renderer(resourcePath(image.name));
        ASSERT_TRUE(renderer.isValid());
        EXPECT_EQ(renderer.defaultSize(), QSize(image.width, image.height));
    }
}

// The images of the other screens (lists, forms, information screens).
const std::vector<const char*> otherScreenImages = {
    "izan_cell_jian.png", "izan_all_bg.png", "izan_imformation_bg.png", "izan_help_blue_img2.png",
    "izan_about_logo.png", "insulation.png", "continuity.png", "voltage1.png", "voltage2.png",
    "voltage3.png", "re_tur.png", "Zsrcd.png", "Zsrcd2.png", "help_safety1.png", "help_safety2.png",
    "help_safety3.png", "help_safety4.png", "help_safety5.png",
};

TEST_F(Artwork, OtherScreensImagesExist)
{
    for (const char* name : otherScreenImages)
        EXPECT_TRUE(QSvgRenderer(resourcePath(name)).isValid()) << name;
}

QString lightningFrame(char side, int frame)
{
    // arg fills the lowest numbered marker first: 'l' and 4 give
    // ":/images/izan_home_lightning_l4.svg".
    return QString(":/images/izan_home_lightning_%1%2.svg").arg(side).arg(frame);
}

int visiblePixels(const QImage& image)
{
    // Counts pixels with alpha above 32 of 255, so the faintest edges of a shape do not pass for a
    // bolt.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 32 ? 1 : 0;
    return count;
}

// Share of pixels whose colour differs noticeably between two images of one size.
double differingShare(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // The distances of the four channels are summed, up to 1020. A shift of 12 in each
            // makes 48 and still counts as equal; 49 is the first sum that differs.
            const int delta = qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q))
                + qAbs(qAlpha(p) - qAlpha(q));
            differing += delta > 48 ? 1 : 0;
        }
    return double(differing) / (a.width() * a.height());
}

TEST_F(Artwork, LightningFramesAllDifferAndShowABolt)
{
    for (char side : {'l', 'r'}) {
        std::vector<QImage> frames;
        for (int n = 1; n <= 6; ++n) {
            frames.push_back(render(lightningFrame(side, n)));
            // Every frame shows part of a bolt; frame 4 is also the still "not connected" frame.
            EXPECT_GT(visiblePixels(frames.back()), 200) << side << n;
        }
        // Compares each pair once, 15 pairs for six frames. At 80 by 242 pixels, 0.01 means that
        // at least 194 of 19360 pixels must differ.
        for (size_t i = 0; i < frames.size(); ++i)
            for (size_t j = i + 1; j < frames.size(); ++j)
                EXPECT_GT(differingShare(frames[i], frames[j]), 0.01) << side << i + 1 << " vs " << side << j + 1;
    }
}

TEST_F(Artwork, RightLightningMirrorsTheLeft)
{
    for (int n = 1; n <= 6; ++n) {
        const QImage left = render(lightningFrame('l', n));
        const QImage right = render(lightningFrame('r', n)).mirrored(true, false);
        EXPECT_LT(differingShare(left, right), 0.002) << "frame " << n;
        // Without the flip the two must differ; otherwise a symmetric drawing would pass the check
        // above with no mirroring at all. There, 0.002 allows 38 of 19360 pixels to differ.
        EXPECT_GT(differingShare(left, render(lightningFrame('r', n))), 0.01) << "frame " << n << " is not mirrored";
    }
}

} // namespace
