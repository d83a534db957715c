/*
 * Replaces a comment of only blanks, tabs or line ends with kNoComment; others stay untrimmed.
 */
#include "live/model/MeasurementCapture.h"

namespace norvalis {

std::string MeasurementCapture::storedComment(const std::string& typed)
{
    return typed.find_first_not_of(" \t\r\n") == std::string::npos ? std::string(kNoComment) : typed;
}

} // namespace norvalis
