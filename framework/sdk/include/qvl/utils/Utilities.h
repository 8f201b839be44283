// Small services of the operating system and of arithmetic. Paths use "/"
// as separator; folders returned by these functions end in it.
#pragma once

#include <qvl/ScopeGuard.h>

#include <cstdint>
#include <string>

namespace Utilities {

// The separator of paths, "/".
extern const std::string kPathSeparator;

std::string GetModuleFilePath();
// The executable's folder with its final separator; "" when unknown.
std::string GetModuleDirectory();
// The file name of the executable without a final ".exe" (if any).
std::string GetExecutableName();
// The environment variable in which the component manager's configurator
// names the wiring file that it read, as a full path; unset when it read none.
constexpr const char* kWiringFileVariable = "QVL_WIRING_FILE";
// The user's temporary folder ($TMPDIR or /tmp) with its final separator.
std::string GetTempDirectory();
// The application's own temporary folder: in the temporary folder, named
// after the executable and the user id, created private to the user (mode
// 0700) and refused when it is a link or belongs to someone else, in which
// case a private folder of a random name is made in its place, once per
// process: every later call gets that same folder. "" when none can be made.
std::string GetAppTempDirectory();
// The log folder, without a final separator: $QVL_LOG_DIR, else FacetDesk in
// the user's cache folder ($XDG_CACHE_HOME, else ~/.cache). Not created here.
std::string GetLogDirectory();
// The file that a configured log name stands for: an absolute path as it is,
// a relative one inside the log folder, never in the folder the program was
// started from.
std::string GetLogFilePath(const std::string& name);

bool IsRelativePath(const std::string& path);
// True when the folder exists at the end; errno tells why it does not
// (EEXIST when a file stands in its place).
bool CreateDirectoryRecursive(const std::string& path);
// Deletes the files directly inside the folder, then the folder; false when
// it holds a sub-folder or a link to one.
bool RemoveFlatDirectory(const std::string& path);
// Deletes everything inside the folder, depth first, and with removeFolder
// the folder too; stops at the first failure. Symbolic links are removed as
// links and never followed.
bool RemoveDirectoryRecursive(const std::string& path, bool removeFolder);

// True when exactly one running process of this user runs this executable.
bool IsSingleInstance();

// The display device record (the layout of the platform record it stands
// for: 424 bytes).
struct DisplayDevice {
    uint32_t cb;
    char DeviceName[32];
    char DeviceString[128];
    uint32_t StateFlags;
    char DeviceID[128];
    char DeviceKey[128];
};
enum : uint32_t { DISPLAY_DEVICE_ATTACHED_TO_DESKTOP = 0x1, DISPLAY_DEVICE_PRIMARY_DEVICE = 0x4 };

// 0 and the record of the primary display device attached to the desktop;
// -11 when there is none; -4 for a null record.
int FindPrimaryDisplayDevice(DisplayDevice* device);
bool IsNvidiaGeForceGpu();

std::string IntToString(int value);
std::string UIntToString(unsigned value);
std::string DoubleToString(double value, unsigned precision);
// format holds exactly one conversion of a double.
std::string DoubleToString(double value, const char* format);
double Round(double x);
double DegToRad(double degrees);
double RadToDeg(double radians);
// Into [-180, 180].
double NormalizeAngle(double degrees);
// The angle moved into the same whole turn as the reference.
double AlignAngleTurn(double angle, double reference);

namespace internal {
// FindPrimaryDisplayDevice over a given /sys/class/drm and /proc/driver/nvidia
// (tests use fake trees).
int FindPrimaryDisplayDeviceIn(const std::string& drmRoot, const std::string& nvidiaRoot, DisplayDevice* device);
}  // namespace internal

}  // namespace Utilities
