/*
 * Finds out whether Qt can open a window and turns a failed start into a short message.
 * available() reads only environment variables, so it can run before any Qt object exists. A Guard
 * then covers the start itself by swapping in onQtMessage(), which shares the replaced handler and
 * the platform's first complaint with it through two file-level variables. Because those exist
 * once, only one Guard may live at a time.
 */
#include "shell/DisplayCheck.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace norvalis {

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

bool startsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 tests that position alone, so "wayland-egl" counts as
    // wayland.
    return text.rfind(prefix, 0) == 0;
}

QtMessageHandler previousHandler = nullptr;
// The platform's first complaint, which says more than its final fatal message.
QString platformComplaint;

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        const QString cause = platformComplaint.isEmpty() ? message : platformComplaint;
        std::fprintf(stderr, "norvalis: no display: %s\n", qPrintable(cause.section(QLatin1Char('\n'), 0, 0)));
        // Ends at once, without destructors or exit handlers, as Qt is only half started here.
        std::_Exit(2);
    }
    // Held back, so that a failed start stays one line.
    if (context.category && startsWith(context.category, "qt.qpa")) {
        if (platformComplaint.isEmpty())
            platformComplaint = message;
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

bool DisplayCheck::available(std::string* error)
{
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    const std::string platform = chosen ? chosen : "";
    if (startsWith(platform, "xcb") && !isSet("DISPLAY")) {
        if (error)
            *error = "QT_QPA_PLATFORM is xcb but DISPLAY is not set";
        return false;
    }
    if (startsWith(platform, "wayland") && !isSet("WAYLAND_DISPLAY")) {
        if (error)
            *error = "QT_QPA_PLATFORM is wayland but WAYLAND_DISPLAY is not set";
        return false;
    }
    // With no platform chosen, either variable is enough. Another named platform, such as
    // offscreen, passes unchecked.
    if (platform.empty() && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        if (error)
            *error = "neither DISPLAY nor WAYLAND_DISPLAY is set (QT_QPA_PLATFORM=offscreen runs without one)";
        return false;
    }
    return true;
}

DisplayCheck::Guard::Guard()
{
    previousHandler = qInstallMessageHandler(&onQtMessage);
}

DisplayCheck::Guard::~Guard()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    // Cleared so that a later Guard does not report this one's complaint.
    platformComplaint.clear();
}

} // namespace norvalis
