// Reading back the "REPORT" lines that a driver plug-in prints from inside
// the real program: the test side of DriverSteps.h.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qvltest {

// Every report of a run that starts with `key`, without the key, in the
// order printed; a bare "REPORT <key>" reads as the empty text.
inline std::vector<std::string> Reports(const std::string& output, const std::string& key)
{
    std::vector<std::string> found;
    std::istringstream lines(output);
    const std::string head = "REPORT " + key + " ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(head, 0) == 0)
            found.push_back(line.substr(head.size()));
        else if (line == "REPORT " + key)
            found.push_back("");
    }
    return found;
}

// The first report of `key`, or "<missing>" where the run printed none.
inline std::string Report(const std::string& output, const std::string& key)
{
    const std::vector<std::string> all = Reports(output, key);
    return all.empty() ? std::string("<missing>") : all.front();
}

// The lines of a run between "REPORT quiet-from <phase>" and "REPORT quiet-to
// <phase>" that hold `text`, in the order printed.
inline std::vector<std::string> LinesDuring(const std::string& output, const std::string& phase,
                                            const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream lines(output);
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == "REPORT quiet-from " + phase)
            inside = true;
        else if (line == "REPORT quiet-to " + phase)
            inside = false;
        else if (inside && line.find(text) != std::string::npos)
            found.push_back(line);
    }
    return found;
}

// Every key of a run with its last report.
inline std::map<std::string, std::string> LastReports(const std::string& output)
{
    std::map<std::string, std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("REPORT ", 0) != 0)
            continue;
        const std::string rest = line.substr(7);
        const size_t space = rest.find(' ');
        found[rest.substr(0, space)] = space == std::string::npos ? "" : rest.substr(space + 1);
    }
    return found;
}

}  // namespace qvltest
