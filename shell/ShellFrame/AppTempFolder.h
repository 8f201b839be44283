// The application's temporary folder: one per user and program, created with
// mode 0700 under the system's temporary folder, so that no other user can
// plant or read files in it. Clearing it never follows a symbolic link: a
// link inside is removed as a link, never entered.
#pragma once

#include <string>

namespace AppTempFolder {

// "<tmp>/<program>-<uid>/"; created when missing. Empty when the place is
// taken by something that is not our own private folder.
std::string Path();

// Deletes what the folder holds, and the folder itself when removeFolder.
// False when something could not be deleted.
bool Clear(const std::string& folder, bool removeFolder);

// True when no other process of this user runs the same program.
bool IsSingleInstance();

}  // namespace AppTempFolder
