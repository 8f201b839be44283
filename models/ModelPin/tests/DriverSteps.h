// What the driver plug-ins of the models' end-to-end tests share: their
// "REPORT" lines, waiting on the program's event loop, and the test's
// reading of a report back from the program's output.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

namespace modeldriver {

inline void Report(const std::string& line)
{
    std::printf("REPORT %s\n", line.c_str());
    std::fflush(stdout);
}

inline void Pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline bool PauseUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        Pause(50);
    return done();
}

// The rest of the program's report line that starts with the key.
inline std::string ReportOf(const std::string& output, const std::string& key)
{
    std::istringstream lines(output);
    const std::string head = "REPORT " + key + " ";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(head, 0) == 0)
            return line.substr(head.size());
    return "<missing>";
}

}  // namespace modeldriver
