/*
 * Collects files and folders by walking a directory tree depth first. Find and FindMatching go
 * through Search, which gathers matching files and the sub-folders it meets; Walk goes through
 * WalkFolder, which reports folders to a callback and can be stopped by it. Both append to the
 * same folder list and take their starting point from SetRoot.
 */
#include "FileFinder.h"

#include <qvl/utils/FileSystem.h>

namespace pvx {

namespace {

// The sub-folders of a folder in name order; false when it cannot be listed.
bool ListSubfolders(const std::string& folder, std::vector<std::string>* subs)
{
    std::vector<std::string> names;
    if (!FileSystem::ListDirectory(folder, names))
        return false;
    for (const std::string& name : names) {
        // The entries "." and ".." must be left out, or the recursion would re-enter the same
        // folder or climb out of it.
        if (name != "." && name != ".." && FileSystem::IsDirectory(FileSystem::MakePath(folder, name, "")))
            subs->push_back(name);
    }
    return true;
}

}  // namespace

void FileFinder::SetRoot(const std::string& folder)
{
    m_root = folder;
    if (m_root.empty())
        FileSystem::GetCurrentDirectory(m_root);
}

bool FileFinder::Find(const char* mask, const std::string& folder, int depth)
{
    m_mask = mask != nullptr ? mask : "";
    SetRoot(folder);
    Search(m_root, depth);
    return true;
}

void FileFinder::Search(const std::string& folder, int depth)
{
    // Only a depth that counts down to 0 ends the descent: a negative one
    // searches the whole tree.
    if (depth == 0)
        return;
    std::vector<std::string> names;
    // The mask applies to files alone; sub-folders are listed separately below, so the search also
    // descends into folders whose names do not match it.
    if (FileSystem::ListDirectory(folder, names, m_mask.c_str())) {
        for (const std::string& name : names) {
            const std::string path = FileSystem::MakePath(folder, name, "");
            if (!FileSystem::IsDirectory(path))
                m_files.push_back(path);
        }
    }
    std::vector<std::string> subs;
    ListSubfolders(folder, &subs);
    for (const std::string& sub : subs) {
        const std::string path = FileSystem::MakePath(folder, sub, "");
        m_folders.push_back(path);
        // With depth 2 the root and its direct sub-folders are searched, while the folders below
        // those are recorded but not entered.
        Search(path, depth - 1);
    }
}

bool FileFinder::FindMatching(const char* mask, const std::string& folder, int depth)
{
    const size_t before = m_files.size();
    Find(mask, folder, depth);
    std::vector<std::string> kept(m_files.begin(), m_files.begin() + static_cast<std::ptrdiff_t>(before));
    for (size_t i = before; i < m_files.size(); ++i) {
        const std::string pattern = FileSystem::MakePath(FileSystem::GetDirectory(m_files[i]), m_mask, "");
        if (FileSystem::MatchWildcard(pattern.c_str(), m_files[i].c_str()) == 1)
            kept.push_back(m_files[i]);
    }
    m_files.swap(kept);
    return true;
}

int FileFinder::Walk(const std::string& folder, int depth, WalkCallback callback, void* user)
{
    m_folderCount = 0;
    SetRoot(folder);
    return WalkFolder(m_root, depth, callback, user);
}

int FileFinder::WalkFolder(const std::string& folder, int depth, WalkCallback callback, void* user)
{
    if (depth == 0)
        return 1;
    std::vector<std::string> subs;
    if (!ListSubfolders(folder, &subs))
        return 0;
    // All direct sub-folders are reported before any is entered: a and b come before a/x. The
    // count passed on already includes the folder being reported.
    for (const std::string& sub : subs) {
        ++m_folderCount;
        if (callback != nullptr && !callback(m_folderCount, FileSystem::MakePath(folder, sub, ""), user))
            return 2;
    }
    for (const std::string& sub : subs) {
        const std::string path = FileSystem::MakePath(folder, sub, "");
        m_folders.push_back(path);
        // Only a stop is handed up. A sub-folder that cannot be listed returns 0, which is passed
        // over so that its siblings are still walked.
        if (WalkFolder(path, depth - 1, callback, user) == 2)
            return 2;
    }
    return 1;
}

bool FileFinder::HasSubfolders(const std::string& folder)
{
    Walk(folder, 1, nullptr, nullptr);
    return !m_folders.empty();
}

}  // namespace pvx
