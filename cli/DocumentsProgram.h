#pragma once

#include <string>
#include <vector>

namespace norvalis::cli {

// Runs a command of norvalis-cli-documents in place of this process. The program is found from
// this one's executable, /proc/self/exe: BIN/../libexec/norvalis/, in the build tree as installed.
class DocumentsProgram {
public:
    static std::string path();
    // Returns only when the program cannot be started (kExitFailure, with a log line).
    static int exec(const std::string& command, const std::vector<std::string>& args);
};

} // namespace norvalis::cli
