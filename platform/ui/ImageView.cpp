/*
 * Shows one named still image or steps through a list of named frames on a timer, whose active
 * state is the only record of whether a sequence runs. Each change of image goes through
 * showImage, which notes the name, draws it or leaves it for the first paint, and emits
 * imageShown. Changing the frames or the duration during a run starts it again from the first
 * frame.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/Images.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace norvalis::ui {

ImageView::ImageView(QWidget* parent) : ImageView(QString(), parent) {}

ImageView::ImageView(const QString& imageName, QWidget* parent) : QLabel(parent)
{
    setScaledContents(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ImageView::step);
    setImage(imageName);
}

void ImageView::setImage(const QString& name)
{
    imageName_ = name;
    // During a run the name is only kept; stopAnimating puts it on show.
    if (!isAnimating())
        showImage(name);
}

void ImageView::setAnimationImages(const QStringList& names)
{
    frames_ = names;
    if (isAnimating())
        restart();
}

void ImageView::setAnimationDuration(double seconds)
{
    duration_ = std::max(0.0, seconds);
    if (isAnimating())
        restart();
}

void ImageView::setAnimationRepeatCount(int count)
{
    repeatCount_ = std::max(0, count);
}

void ImageView::startAnimating()
{
    if (!isAnimating())
        restart();
}

// Plays the sequence from its first frame (an empty sequence stops).
void ImageView::restart()
{
    if (frames_.isEmpty()) {
        stopAnimating();
        return;
    }
    const double cycle = duration_ > 0.0 ? duration_ : frames_.size() / 30.0;
    // Four frames over 1 s give 250 ms each; with duration 0 the cycle is 4/30 s, so 33 ms each.
    // The floor of 1 ms keeps very short cycles from giving a zero interval.
    const int interval = std::max(1, static_cast<int>(std::lround(cycle * 1000.0 / frames_.size())));
    frame_ = 0;
    cyclesDone_ = 0;
    showImage(frames_.front());
    timer_.start(interval);
}

void ImageView::stopAnimating()
{
    if (!timer_.isActive())
        return;
    // Stopped first, so that isAnimating() is already false for whoever receives imageShown.
    timer_.stop();
    showImage(imageName_);
}

QString ImageView::currentImageName() const
{
    return shown_;
}

void ImageView::setDrawnWhenFirstPainted(bool on)
{
    lazy_ = on;
    // A drawing still owed is made now, because paintEvent no longer looks for one once lazy_ is
    // off.
    if (!on && std::exchange(undrawn_, false))
        putOnShow(shown_);
}

void ImageView::showImage(const QString& name)
{
    shown_ = name;
    undrawn_ = lazy_;
    if (!undrawn_)
        putOnShow(name);
    emit imageShown(name);
}

void ImageView::putOnShow(const QString& name)
{
    const QPixmap image = Images::named(name);
    if (image.isNull())
        clear();
    else
        setPixmap(image);
}

// The first paint draws the image named on show; from then on each image is drawn when shown.
void ImageView::paintEvent(QPaintEvent* event)
{
    if (std::exchange(lazy_, false) && std::exchange(undrawn_, false))
        putOnShow(shown_);
    QLabel::paintEvent(event);
}

// Next frame; after the last frame of the last repeat the still image returns.
void ImageView::step()
{
    if (++frame_ >= frames_.size()) {
        frame_ = 0;
        // With a count of 0 the cycles are not counted and the sequence goes on.
        if (repeatCount_ > 0 && ++cyclesDone_ >= repeatCount_) {
            stopAnimating();
            return;
        }
    }
    showImage(frames_.at(frame_));
}

} // namespace norvalis::ui
