/*
 * Replaces the running process with the documents program, located relative to this process's own
 * executable. exec builds the argument list from a command name and its arguments, handOver
 * rebuilds it from the process's own command line, and both pass it to execWords, which calls
 * execv. Control comes back only when execv fails, and then as kExitFailure.
 */
#include "cli/DocumentsProgram.h"
#include "cli/CliCommand.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace norvalis::cli {

namespace {
constexpr const char* kProgramName = "norvalis-cli-documents";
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
    std::vector<std::string> words{"norvalis-cli", command};
    words.insert(words.end(), args.begin(), args.end());
    return execWords(std::move(words));
}

int DocumentsProgram::handOver()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string line{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> words;
    for (std::size_t start = 0; start < line.size();) {
        // Each argument ends in a NUL, so "a\0b\0" gives the words a and b; min covers a last word
        // without one.
        const std::size_t end = std::min(line.find('\0', start), line.size());
        words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    if (words.empty())
        words.emplace_back();
    words.front() = "norvalis-cli";
    return execWords(std::move(words));
}

int DocumentsProgram::execWords(std::vector<std::string> words)
{
    const std::string program = path();
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // execv discards this process's memory, stdio buffers included, so text still waiting in
    // stdout would be lost without the flush.
    std::fflush(stdout);
    ::execv(program.c_str(), argv.data());
    std::fprintf(stderr, "norvalis-cli: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    return kExitFailure;
}

} // namespace norvalis::cli
