// Lists the files of a folder that match a file mask and, down to a depth,
// those of its sub-folders. Paths are joined with "/"; masks match without
// regard to letter case ("*.jpg" finds b.JPG too).
#pragma once

#include <string>
#include <vector>

namespace pvx {

class FileFinder {
public:
    // Receives the folder count so far, the sub-folder just met and the
    // caller's pointer; false stops the walk.
    using WalkCallback = bool (*)(int folderCount, const std::string& folder, void* user);

    FileFinder() = default;
    virtual ~FileFinder() = default;

    // Appends to the lists: a new search keeps what earlier ones found. An
    // empty folder means the current working folder. Depth 1 lists the folder
    // itself and records its sub-folders without searching them; a negative
    // depth searches the whole tree.
    bool Find(const char* mask, const std::string& folder, int depth);
    // Find, keeping only the new files whose whole path matches the folder
    // joined with the mask.
    bool FindMatching(const char* mask, const std::string& folder, int depth);
    // 1 finished, 2 stopped by the callback, 0 a folder could not be entered.
    int Walk(const std::string& folder, int depth, WalkCallback callback, void* user);
    bool HasSubfolders(const std::string& folder);

    const std::string& GetRoot() const { return m_root; }
    const std::string& GetMask() const { return m_mask; }
    const std::vector<std::string>& GetFiles() const { return m_files; }
    const std::vector<std::string>& GetFolders() const { return m_folders; }
    int GetFolderCount() const { return m_folderCount; }

private:
    void SetRoot(const std::string& folder);
    void Search(const std::string& folder, int depth);
    int WalkFolder(const std::string& folder, int depth, WalkCallback callback, void* user);

    std::string m_root;
    std::string m_mask;
    std::vector<std::string> m_files;
    std::vector<std::string> m_folders;
    int m_folderCount = 0;
};

}  // namespace pvx
