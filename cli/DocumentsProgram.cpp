#include "cli/DocumentsProgram.h"
#include "cli/CliCommand.h"
#include "cli/DocumentCommands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

namespace norvalis::cli {

namespace {
constexpr const char* kProgramName = "norvalis-cli-documents";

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

[[maybe_unused]] const bool registered =
    addForwarders(std::make_index_sequence<std::size(kDocumentCommands)>());
} // namespace

std::string DocumentsProgram::path()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? std::filesystem::path(".") : self.parent_path();
    return (folder / NORVALIS_LIBEXEC_FROM_BIN / "norvalis" / kProgramName).lexically_normal().string();
}

int DocumentsProgram::exec(const std::string& command, const std::vector<std::string>& args)
{
    const std::string program = path();
    std::vector<std::string> words{"norvalis-cli", command};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    ::execv(program.c_str(), argv.data());
    std::fprintf(stderr, "norvalis-cli: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    return kExitFailure;
}

} // namespace norvalis::cli
