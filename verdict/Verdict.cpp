/*
 * Gives each result its fixed lower-case word; NoLimit yields an empty string, not null.
 */
#include "verdict/Verdict.h"

namespace norvalis {

const char* Verdict::resultName(Result result)
{
    switch (result) {
    case Result::Pass:
        return "pass";
    case Result::Fail:
        return "fail";
    case Result::NoLimit:
        break;
    }
    return "";
}

} // namespace norvalis
