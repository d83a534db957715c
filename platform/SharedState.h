#pragma once

namespace norvalis {

// The program-wide values a few modules keep (one live display, one side bar). Each module
// registers the function that puts its values back to their start, once, where it defines
// them; tests that run many cases in one process call resetAll between cases.
class SharedState {
public:
    using Reset = void (*)();

    // Always true, so a module can register while its values are defined.
    static bool registerReset(Reset reset);
    // Runs every registered reset, in the order they were registered.
    static void resetAll();
};

} // namespace norvalis
