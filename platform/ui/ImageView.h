#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace norvalis::ui {

// An image by resource name (see Images) stretched to the frame, or an image sequence played
// in a cycle of `animationDuration` seconds, `animationRepeatCount` times (0: without end).
// While no sequence runs the still image shows (none when no name was set). It may also hold
// subviews (a bar with buttons over its background image).
class ImageView : public QLabel {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(const QString& imageName, QWidget* parent = nullptr);

    void setImage(const QString& name);
    QString imageName() const { return imageName_; }

    void setAnimationImages(const QStringList& names);
    QStringList animationImages() const { return frames_; }
    // Seconds for one cycle through all frames; 0 uses 1/30 s per frame.
    void setAnimationDuration(double seconds);
    double animationDuration() const { return duration_; }
    void setAnimationRepeatCount(int count);
    int animationRepeatCount() const { return repeatCount_; }

    // Starts from the first frame; while the sequence runs, starting again changes nothing.
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_.isActive(); }

    // The name of the image on show now: the current frame while animating, else the still image.
    QString currentImageName() const;

    // Until the view is first painted, the image on show is only named, and drawn from its
    // artwork when that paint comes: an image replaced before the window first paints (a
    // start-up state that the next moment changes) is never drawn. Off by default.
    void setDrawnWhenFirstPainted(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

signals:
    // Each time another image (frame or still image) is put on show.
    void imageShown(const QString& name);

private:
    void restart();
    void showImage(const QString& name);
    void putOnShow(const QString& name);
    void step();

    QString imageName_;
    QStringList frames_;
    double duration_ = 0.0;
    int repeatCount_ = 0;
    int frame_ = 0;
    int cyclesDone_ = 0;
    QString shown_;
    // The image named on show is not drawn yet (see setDrawnWhenFirstPainted).
    bool lazy_ = false;
    bool undrawn_ = false;
    QTimer timer_;
};

} // namespace norvalis::ui
