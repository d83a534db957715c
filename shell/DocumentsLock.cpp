/*
 * Tries for the folder's lock once, with a zero wait, and prepares the sentence that a refused
 * second window shows.
 */
#include "shell/DocumentsLock.h"

#include "platform/DocumentsFolder.h"
#include "platform/Log.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "shell/DesktopWindow.h"

#include <QApplication>

#include <chrono>
#include <cstdio>

namespace norvalis {

DocumentsLock::DocumentsLock()
    : lock_(DocumentsFolder::path() / kFileName, std::chrono::milliseconds(0)),
      message_("Norvalis is already running on the documents folder " + DocumentsFolder::path().string() + ".")
{
    // Neither held nor held elsewhere means that locking itself failed.
    if (!lock_.held() && !lock_.heldElsewhere())
        Log::line("documents: " + lock_.lastError() + "; a second window on this folder is not kept out");
}

void DocumentsLock::sayAlreadyRunning() const
{
    std::fprintf(stderr, "norvalis: %s\n", message_.c_str());
    ui::Window& window = ui::Window::instance();
    DesktopWindow::apply(window);
    window.makeKeyAndVisible();
    // The alert is answered inside exec() below, and its callback's quit() is what makes exec()
    // return.
    ui::Alert::show(QStringLiteral("Tips"), QString::fromStdString(message_), [](int) { QApplication::quit(); });
    QApplication::exec();
}

} // namespace norvalis
