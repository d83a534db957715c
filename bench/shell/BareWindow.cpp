// The floor of a cold start: a bare Qt Widgets window in a process of its own. It writes its
// processor time so far (ms, a double) to the descriptor named by its first argument on its
// first paint and exits.
#include "bench/support/ProcessorTime.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <unistd.h>

namespace {

class FirstPaint : public QWidget {
public:
    explicit FirstPaint(int fd) : fd_(fd) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (fd_ < 0)
            return;
        const double processor = norvalis::bench::processorMillisecondsOfThisProcess();
        (void)::write(fd_, &processor, sizeof processor);
        fd_ = -1;
        QApplication::quit();
    }

private:
    int fd_;
};

} // namespace

int main(int argc, char** argv)
{
    const int fd = argc > 1 ? std::atoi(argv[1]) : -1;
    QApplication application(argc, argv);
    FirstPaint window(fd);
    window.resize(320, 568);
    window.show();
    return application.exec();
}
