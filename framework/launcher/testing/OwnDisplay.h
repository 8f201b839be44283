// An X server of its own for one run of the real program, with a screen of
// the size a test names (a laptop's 1280x800, a desktop's 1920x1080): Xvfb
// picks a free display number itself and says it once it is ready, so many
// tests may start one at the same time.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qvltest {

class OwnDisplay {
public:
    // "WIDTHxHEIGHT"; the display is ready when Name() is not empty.
    explicit OwnDisplay(const std::string& size)
    {
        // The shell's own number first, then Xvfb in its place: the number
        // is the server's, to stop it by.
        const std::string command =
            "echo $$; exec Xvfb -displayfd 1 -nolisten tcp -noreset -screen 0 " + size + "x24 2>/dev/null";
        m_pipe = ::popen(command.c_str(), "r");
        if (m_pipe == nullptr)
            return;
        char line[64] = {0};
        if (std::fgets(line, sizeof line, m_pipe) != nullptr)
            m_server = static_cast<pid_t>(std::atol(line));
        // Xvfb writes the number once it accepts clients.
        if (std::fgets(line, sizeof line, m_pipe) != nullptr && line[0] >= '0' && line[0] <= '9')
            m_name = ":" + std::to_string(std::atoi(line));
    }
    ~OwnDisplay()
    {
        if (m_server > 0)
            ::kill(m_server, SIGTERM);
        if (m_pipe != nullptr)
            ::pclose(m_pipe);
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    // ":N", or "" when the server did not start.
    const std::string& Name() const { return m_name; }

private:
    FILE* m_pipe = nullptr;
    pid_t m_server = 0;
    std::string m_name;
};

}  // namespace qvltest
