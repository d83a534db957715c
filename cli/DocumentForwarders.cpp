// norvalis-cli's stand-ins for the commands of norvalis-cli-documents (DocumentCommands.h): each
// lists itself under its name and summary and runs the command there.
#include "cli/CliCommand.h"
#include "cli/DocumentCommands.h"
#include "cli/DocumentsProgram.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace norvalis::cli {

namespace {
template <std::size_t Index>
int forward(const std::vector<std::string>& args)
{
    return DocumentsProgram::exec(std::string(kDocumentCommands[Index].name), args);
}

template <std::size_t... Index>
bool addForwarders(std::index_sequence<Index...>)
{
    return (CliCommand::add({std::string(kDocumentCommands[Index].name),
                             std::string(kDocumentCommands[Index].summary), &forward<Index>}) && ...);
}

[[maybe_unused]] const bool registered = addForwarders(std::make_index_sequence<std::size(kDocumentCommands)>());
} // namespace

} // namespace norvalis::cli
