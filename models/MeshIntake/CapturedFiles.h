// Lets OpenSceneGraph's file writers write without trusting them with the
// disk: they check no write, so a full disk leaves a file cut short that
// passes for a whole one. The writer is handed paths that are named pipes in
// a private folder; what it writes there is collected in memory by a thread
// of this object, and the caller then puts each file in place with a checked
// replacement. Names stay those of the real files, so a writer that picks its
// format by the extension, or names side files after the model (the OBJ
// material file), behaves as it would on the real path.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vk {

class CCapturedFiles {
public:
    CCapturedFiles() = default;
    ~CCapturedFiles();
    CCapturedFiles(const CCapturedFiles&) = delete;
    CCapturedFiles& operator=(const CCapturedFiles&) = delete;

    // Makes the private folder with one pipe for each name; false, with
    // errno, when that fails.
    bool Open(const std::vector<std::string>& names);
    // Where the writer must write the file of that name.
    std::string PathOf(const std::string& name) const;
    // Runs write, collecting whatever it writes to the pipes; the result of
    // write, or false when collecting failed or the writer made files that
    // are no pipe of ours (which could not be checked).
    bool Capture(const std::function<bool()>& write);
    // Whether the writer wrote the file of that name at all, and what.
    bool Written(const std::string& name) const;
    const std::string& Content(const std::string& name) const;

private:
    struct Pipe {
        std::string name;
        int fd = -1;
        bool written = false;
        std::string content;
    };
    void Collect(int stop);
    bool Drain(Pipe& pipe, bool hungUp);
    const Pipe* Find(const std::string& name) const;
    bool OnlyOurPipes() const;

    std::string m_folder;
    std::vector<Pipe> m_pipes;
    bool m_failed = false;
};

}  // namespace vk
