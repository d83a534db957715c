#pragma once

#include <string>
#include <vector>

namespace norvalis::cli {

// Runs a command of norvalis-cli-documents in place of this process. The program is found from
// this one's executable, /proc/self/exe: BIN/../libexec/norvalis/, in the build tree as installed.
// The documents commands are handed over as a whole (DocumentForwarders.cpp); so is a command
// given --accessory (AccessoryLink.h), as the live link runs on Qt, which norvalis-cli does not
// load.
class DocumentsProgram {
public:
    static std::string path();
    // Returns only when the program cannot be started (kExitFailure, with a log line).
    static int exec(const std::string& command, const std::vector<std::string>& args);
    // This process's own command line, run by the documents program; returns as exec does.
    static int handOver();

private:
    static int execWords(std::vector<std::string> words);
};

} // namespace norvalis::cli
