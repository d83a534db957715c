#include "live/ConnectionIndicator.h"

#include "link/BluetoothConnect.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QEvent>

#include <string>
#include <utility>

namespace norvalis {

using ui::View;

namespace {

// The display panel's artwork behind the connection message.
const QColor kPanelBlue = ui::Colors::rgb(12, 38, 81);

// Runs `first` once, just before `widget` is first painted.
class BeforeFirstPaint : public QObject {
public:
    BeforeFirstPaint(QWidget& widget, std::function<void()> first) : QObject(&widget), first_(std::move(first))
    {
        widget.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && first_) {
            watched->removeEventFilter(this);
            deleteLater();
            std::exchange(first_, {})();
        }
        return false;
    }

private:
    std::function<void()> first_;
};

QStringList lightningFrames(char side)
{
    QStringList frames;
    for (int i = 1; i <= 6; ++i)
        frames << QStringLiteral("izan_home_lightning_%1%2.png").arg(QChar(side)).arg(i);
    return frames;
}

} // namespace

ConnectionIndicator::ConnectionIndicator(QWidget& screen, std::function<void()> help) : screen_(screen)
{
    btnHelp_ = new ui::Button(&screen);
    View::setFrame(*btnHelp_, 135, 80, 45, 20);
    btnHelp_->setTitle(QStringLiteral("Help"));
    btnHelp_->setTitleFont(ui::Fonts::named(QStringLiteral("helvetica"), 14));
    btnHelp_->setTitleColor(Qt::white);
    btnHelp_->setContentAlignment(Qt::AlignLeft);
    btnHelp_->setTitleInsets(QMargins(10, 0, 0, 0));
    btnHelp_->setBackgroundImage(QStringLiteral("izan_scenario_details_button.png"));
    btnHelp_->onTouchUpInside(std::move(help));
    View::addSubview(screen, *btnHelp_);

    lblNoCon_ = new ui::Label(QStringLiteral("Not Connected"), &screen);
    View::setFrame(*lblNoCon_, 125, 115, 70, 20);
    lblNoCon_->setTextColor(Qt::white);
    lblNoCon_->setAlignment(Qt::AlignCenter);
    // Fitting the text measures it in the screens' plain font, whose first use costs a
    // millisecond or more: a tester found before the window's first paint hides the message unseen.
    new BeforeFirstPaint(*lblNoCon_, [label = lblNoCon_] { label->setShrinkToFit(true); });
    lblNoCon_->setHighlightedTextColor(Qt::white);
    lblNoCon_->setHighlighted(true);
    // Opaque in the display panel's own blue: a trip time kept from the last reading lies
    // below it and must not show through the message.
    View::setBackground(*lblNoCon_, kPanelBlue);
    View::addSubview(screen, *lblNoCon_);
}

void ConnectionIndicator::initAnimation()
{
    leftAnimaImg_ = addLightning(0, 'l');
    rightAnimaImg_ = addLightning(280, 'r');
}

ui::ImageView* ConnectionIndicator::addLightning(double x, char side)
{
    auto* image = new ui::ImageView(QString(), &screen_);
    // The start shows "not connected" first; a tester found before the window's first paint
    // replaces that still with the running frames, so the still is drawn only if it is painted.
    image->setDrawnWhenFirstPainted(true);
    View::setFrame(*image, x, 52, 40, 121);
    View::setUserInteractionEnabled(*image, false);
    View::addSubview(screen_, *image);
    image->setAnimationImages(lightningFrames(side));
    image->setAnimationDuration(1.0);
    image->setAnimationRepeatCount(0);
    return image;
}

void ConnectionIndicator::viewStatus(int state)
{
    Log::line("状态:" + std::to_string(state));
    UserDefaults::standardUserDefaults().setInteger(state, kBlueStateKey);
    shownState_ = state;
    if (state == 1) {
        lblNoCon_->hide();
        btnHelp_->hide();
        leftAnimaImg_->startAnimating();
        rightAnimaImg_->startAnimating();
    } else if (state == 0) {
        lblNoCon_->show();
        btnHelp_->show();
        lblNoCon_->raise();
        btnHelp_->raise();
        leftAnimaImg_->stopAnimating();
        rightAnimaImg_->stopAnimating();
        leftAnimaImg_->setImage(QStringLiteral("izan_home_lightning_l4.png"));
        rightAnimaImg_->setImage(QStringLiteral("izan_home_lightning_r4.png"));
    }
}

} // namespace norvalis
