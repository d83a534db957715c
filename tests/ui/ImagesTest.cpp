#include "UiTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Images.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <string>

namespace norvalis::ui::test {
namespace {

class ImagesTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Images::clearCache();
    }
};

TEST_F(ImagesTest, NamesMapToSvgResources)
{
    struct Case {
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"izan_home_bg.png", ":/images/izan_home_bg.svg"},
        {"izan_home_blue_bg.9.png", ":/images/izan_home_blue_bg.9.svg"},
        {"izan_contrast_tab", ":/images/izan_contrast_tab.svg"},
        {"flash.svg", ":/images/flash.svg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Images::resourcePath(c.name), c.path) << c.name;
}

TEST_F(ImagesTest, NaturalSizeInPointsFromTheDrawing)
{
    struct Case {
        const char* name;
        QSizeF size;
    };
    const Case cases[] = {
        {"probe_wide.png", {60, 20}},    // width and height in pt
        {"probe_plain.9.png", {30, 12}}, // plain numbers
        {"probe_box.png", {16, 8}},      // only a viewBox
    };
    const double ratio = qGuiApp->devicePixelRatio();
    for (const Case& c : cases) {
        EXPECT_EQ(Images::naturalSize(c.name), c.size) << c.name;
        const QPixmap pixmap = Images::named(c.name);
        EXPECT_EQ(pixmap.size(), (c.size * ratio).toSize()) << c.name;
        EXPECT_EQ(pixmap.deviceIndependentSize(), c.size) << c.name;
    }
    // The drawing is really rendered: the red probe is red in the middle.
    const QImage red = Images::named("probe_plain.9.png").toImage();
    EXPECT_EQ(red.pixelColor(red.width() / 2, red.height() / 2), QColor(255, 0, 0));
}

TEST_F(ImagesTest, MissingOrBrokenImagesAreNullAndLoggedOncePerName)
{
    EXPECT_TRUE(Images::named("no_such_image.png").isNull());
    EXPECT_TRUE(Images::named("no_such_image.png").isNull());
    EXPECT_TRUE(Images::naturalSize("no_such_image.png").isEmpty());
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("no_such_image.png"), std::string::npos);

    EXPECT_TRUE(Images::named("probe_broken.png").isNull());
    EXPECT_EQ(logLines.size(), 2u);
    EXPECT_EQ(Colors::pattern("no_such_image.png").style(), Qt::NoBrush);

    // Controls given a missing image show none and carry on.
    Button button;
    button.setBackgroundImage("no_such_image.png");
    ImageView view("no_such_image.png");
    EXPECT_EQ(view.currentImageName(), "no_such_image.png");
    EXPECT_EQ(logLines.size(), 2u);
}

TEST_F(ImagesTest, SequenceCyclesThroughItsFramesAndStopsAfterTheRepeats)
{
    ImageView view("probe_box.png");
    view.setAnimationImages({"probe_wide.png", "probe_plain.9.png", "probe_box.png"});
    view.setAnimationDuration(0.09);
    view.setAnimationRepeatCount(2);
    EXPECT_FALSE(view.isAnimating());

    QStringList seen;
    QObject::connect(&view, &ImageView::imageShown, [&](const QString& name) { seen << name; });
    view.startAnimating();
    EXPECT_TRUE(view.isAnimating());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isAnimating(); }, 5000));
    // Two cycles of the three frames, then the still image.
    const QStringList cycle{"probe_wide.png", "probe_plain.9.png", "probe_box.png"};
    EXPECT_EQ(seen, cycle + cycle + QStringList{"probe_box.png"});
    EXPECT_EQ(view.currentImageName(), "probe_box.png");
}

TEST_F(ImagesTest, EndlessSequenceRunsUntilStopped)
{
    ImageView view;
    view.setAnimationImages({"probe_wide.png", "probe_plain.9.png"});
    view.setAnimationDuration(0.04);
    view.setAnimationRepeatCount(0);
    view.startAnimating();
    int changes = 0;
    QString last = view.currentImageName();
    // Starting again while it runs does not restart the cycle.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view.currentImageName() == "probe_plain.9.png"; }, 5000));
    view.startAnimating();
    EXPECT_EQ(view.currentImageName(), "probe_plain.9.png");
    last = view.currentImageName();
    // Ten frame changes are five whole cycles: a repeat count of 0 does not stop it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (view.currentImageName() != last) {
                last = view.currentImageName();
                ++changes;
            }
            return changes >= 10;
        },
        5000));
    EXPECT_TRUE(view.isAnimating());
    view.stopAnimating();
    EXPECT_FALSE(view.isAnimating());
    EXPECT_EQ(view.currentImageName(), QString()); // no still image set
    view.setImage("probe_wide.png");
    EXPECT_EQ(view.currentImageName(), "probe_wide.png");
    EXPECT_FALSE(view.pixmap().isNull());
}

// Images drawn ahead on another thread are the images drawn on the spot, pixel for pixel; a
// missing one among them is logged once and null, as without.
TEST_F(ImagesTest, PreparedImagesAreTheImagesDrawnOnTheSpot)
{
    const QStringList names{"probe_wide.png", "no_such_image.png", "probe_box.png", "probe_plain.9.png"};
    QList<QImage> drawn;
    for (const QString& name : names)
        drawn << Images::named(name).toImage();
    Images::clearCache();
    logLines.clear();

    Images::prepare(names);
    for (int i = names.size() - 1; i >= 0; --i) {
        const QPixmap prepared = Images::named(names[i]);
        EXPECT_EQ(prepared.toImage(), drawn[i]) << names[i].toStdString();
        EXPECT_EQ(prepared.devicePixelRatio(), qGuiApp->devicePixelRatio());
    }
    EXPECT_TRUE(Images::named("no_such_image.png").isNull());
    EXPECT_EQ(logLines.size(), 1u);
    EXPECT_EQ(Images::naturalSize("probe_wide.png"), QSizeF(60, 20));
}

// A view drawn when first painted names each image at once but draws only the one on show when
// the paint comes, the same pixels as a view that draws at once; after that it draws at once.
TEST_F(ImagesTest, AViewDrawnWhenFirstPaintedDrawsOnlyTheImageThenOnShow)
{
    ImageView lazy;
    lazy.setDrawnWhenFirstPainted(true);
    lazy.resize(60, 20);
    lazy.setImage("probe_plain.9.png");
    lazy.setImage("probe_wide.png");
    EXPECT_EQ(lazy.currentImageName(), "probe_wide.png");
    EXPECT_TRUE(lazy.pixmap().isNull());

    ImageView eager("probe_wide.png");
    eager.resize(60, 20);
    const QImage painted = lazy.grab().toImage();
    EXPECT_EQ(painted, eager.grab().toImage());
    EXPECT_EQ(lazy.pixmap().cacheKey(), Images::named("probe_wide.png").cacheKey());

    lazy.setImage("probe_box.png");
    EXPECT_EQ(lazy.pixmap().cacheKey(), Images::named("probe_box.png").cacheKey());
}

} // namespace
} // namespace norvalis::ui::test
