/*
 * Spawns a Python process with its standard output on a pipe and blocks until the first line
 * arrives, the output ends or a wait times out. The port read from that line is kept for callers,
 * and the process id for the destructor, which terminates the child and waits for it.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace norvalis::test {

// A server written in Python beside this file (tests/platform/support/SCRIPT), run with the
// given arguments until destroyed. It prints "READY PORT" once it accepts connections; port()
// is 0 when it did not start.
class ServerScript {
public:
    ServerScript(const std::string& script, const std::vector<std::string>& scriptArguments)
    {
        std::vector<std::string> arguments = {"/usr/bin/python3",
                                              std::string(NORVALIS_SOURCE_DIR) + "/tests/platform/support/" + script};
        arguments.insert(arguments.end(), scriptArguments.begin(), scriptArguments.end());
        // These pointers lead into the strings of arguments, which must therefore neither change
        // nor be destroyed before posix_spawn has returned; the null pointer marks the end of the
        // list.
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const bool spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // The parent's write end is closed by now, so a child that exits early shows up as end of
        // file instead of using up the timeout.
        if (spawned)
            port_ = readReadyPort(out[0]);
        ::close(out[0]);
    }
    ~ServerScript()
    {
        // Without a child pid_ may still be -1, and kill would take that as every process it may
        // signal. The wait after the signal reaps the child, so no zombie stays behind.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ServerScript(const ServerScript&) = delete;
    ServerScript& operator=(const ServerScript&) = delete;

    int port() const { return port_; }

private:
    // Waits up to 20 s for the line "READY PORT".
    static int readReadyPort(int fd)
    {
        std::string text;
        // A pipe may deliver the line in pieces, so text grows until a newline is in it.
        while (text.find('\n') == std::string::npos) {
            pollfd ready{fd, POLLIN, 0};
            char buffer[64];
            if (::poll(&ready, 1, 20000) <= 0)
                return 0;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return 0;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        // For "READY 2525" the number starts after six characters, and atoi stops at the newline,
        // giving 2525; a line with another beginning gives 0.
        return text.rfind("READY ", 0) == 0 ? std::atoi(text.c_str() + 6) : 0;
    }

    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace norvalis::test
