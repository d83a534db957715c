#pragma once

#include "frame/ReadingRecord.h"

#include <functional>
#include <string>
#include <vector>

namespace norvalis::cli {

// The live link of --accessory (runAccessoryLink, LinkInput.h). It runs on Qt's event loop, so
// only norvalis-cli-documents has it (LinkInput.cpp provides it there); norvalis-cli, which
// links no Qt, has none and hands a command given --accessory over to that program whole
// (DocumentsProgram::handOver), before the command has read or written anything.
class AccessoryLink {
public:
    using Run = int (*)(const std::vector<std::string>& uris, long count,
                        const std::function<void(const ReadingRecord&)>& onRecord);
    static bool provide(Run run);
    // The link of this program, or nullptr.
    static Run provided();
};

} // namespace norvalis::cli
