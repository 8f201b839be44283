// Records what the crash-report service asks of the crash reporter, in place
// of the real library.
#pragma once

#include <string>
#include <vector>

namespace fake {

struct AddedFile {
    std::string path;
    bool hasDestName;
    std::string description;
    unsigned flags;
};

struct Reporter {
    int installResult = 0;
    int addResult = 0;
    int installs = 0;
    unsigned size = 0;
    unsigned flags = 0;
    std::string appName;
    std::string appVersion;
    std::string url;
    int priorities[3] = {};
    std::vector<AddedFile> added;
};

Reporter& State();

}  // namespace fake
