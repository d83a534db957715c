#pragma once

namespace norvalis {

// Registers the artwork (":/images/...") with Qt's resource system. The images live in a
// static library, whose registration would otherwise be dropped by the linker; call this
// once at start-up, before the first image is loaded. Calling it again does nothing.
void norvalisInitResources();

} // namespace norvalis
