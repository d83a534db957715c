/*
 * Runs a shell command with its standard streams tied to files in a fresh temporary directory,
 * whose paths are quoted for the shell line, and reads the two output files back before the
 * directory is removed.
 */
#include "tests/cli/CommandRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <sys/wait.h>

namespace norvalis::test {

namespace {
std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

std::string CommandRun::quote(const std::string& text)
{
    std::string quoted = "'";
    // A quote inside closes the text, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

CommandRun CommandRun::run(const std::string& command, const std::string& input)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "norvalis-run-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    const std::filesystem::path dir = pattern;
    {
        std::ofstream in(dir / "in", std::ios::binary);
        in << input;
    }
    // The redirections bind only to the last command of the text, so callers put a pipeline in
    // parentheses.
    const std::string line = command + " < " + quote((dir / "in").string()) + " > " + quote((dir / "out").string()) +
                             " 2> " + quote((dir / "err").string());
    const int status = std::system(line.c_str());
    CommandRun result;
    // -1 when a signal ended the shell itself.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readAll(dir / "out");
    result.err = readAll(dir / "err");
    std::filesystem::remove_all(dir);
    return result;
}

} // namespace norvalis::test
