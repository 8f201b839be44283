#include <qvl/utils/Utilities.h>

#include "FolderTree.h"

#include <qvl/Result.h>
#include <qvl/platform/Platform.h>
#include <qvl/utils/StringUtils.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Utilities {

const std::string kPathSeparator = "/";

namespace {

// Check lines name the unit, as they always have.
const char* const kSource = "Utilities";

const double kPi = 3.141592653589793;

std::string ReadFirstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

void CopyText(char* target, size_t size, const std::string& text) { std::snprintf(target, size, "%s", text.c_str()); }

std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printed(const char* format, ...)
{
    char buffer[32];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

}  // namespace

std::string GetModuleFilePath() { return qvl::platform::ExecutablePath(); }

std::string GetModuleDirectory()
{
    const std::string path = GetModuleFilePath();
    const size_t last = path.rfind(kPathSeparator);
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::string GetExecutableName()
{
    const std::string path = GetModuleFilePath();
    const size_t last = path.rfind(kPathSeparator);
    const size_t start = last == std::string::npos ? 0 : last + 1;
    const size_t extension = path.rfind(".exe");
    const size_t end = extension != std::string::npos && extension >= start ? extension : path.size();
    return path.substr(start, end - start);
}

std::string GetTempDirectory() { return qvl::internal::TempFolder(); }

std::string GetAppTempDirectory()
{
    // The temporary folder is shared by every user: a predictable name there
    // could be made in advance by someone else (or be a link into our
    // files), so the folder must be ours and private before it is used.
    const std::string base = GetTempDirectory() + GetExecutableName() + "-" + std::to_string(geteuid());
    if (qvl::internal::EnsurePrivateFolder(base))
        return base + kPathSeparator;
    // Callers ask again and again for the one folder of the application:
    // the folder made in its place is remembered for the process, so that
    // they all get the same one and no new folder is left behind per call.
    static std::mutex guard;
    static std::map<std::string, std::string> madeInstead;
    const std::lock_guard<std::mutex> lock(guard);
    const auto made = madeInstead.find(base);
    if (made != madeInstead.end() && qvl::internal::EnsurePrivateFolder(made->second))
        return made->second + kPathSeparator;
    std::string pattern = base + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
        return std::string();
    madeInstead[base] = name.data();
    return std::string(name.data()) + kPathSeparator;
}

bool IsRelativePath(const std::string& path) { return path.empty() || path[0] != '/'; }

bool CreateDirectoryRecursive(const std::string& path)
{
    QVL_RETURN_FALSE_IF_AT(path.empty(), kSource, __LINE__);
    std::string folder = path;
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    struct stat status;
    if (stat(folder.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return true;
        errno = EEXIST;
        return false;
    }
    bool parent = true;
    const size_t last = folder.rfind('/');
    if (last != std::string::npos && last > 0)
        parent = CreateDirectoryRecursive(folder.substr(0, last));
    const bool created = mkdir(folder.c_str(), 0777) == 0;
    return created && parent;
}

bool RemoveFlatDirectory(const std::string& path)
{
    QVL_RETURN_FALSE_IF_AT(path.empty(), kSource, __LINE__);
    std::string folder = path;
    if (folder.back() != '/')
        folder += '/';
    std::vector<std::string> names;
    QVL_RETURN_FALSE_IF_AT(!qvl::internal::ListNames(folder, &names), kSource, __LINE__);
    for (const std::string& name : names) {
        const std::string child = folder + name;
        struct stat status;
        // A sub-folder ends the work, and so does a link to one: it is listed
        // as the folder it stands for.
        QVL_RETURN_FALSE_IF_AT(stat(child.c_str(), &status) == 0 && S_ISDIR(status.st_mode), kSource, __LINE__);
        QVL_RETURN_FALSE_IF_AT(unlink(child.c_str()) != 0, kSource, __LINE__);
    }
    QVL_RETURN_FALSE_IF_AT(rmdir(folder.c_str()) != 0, kSource, __LINE__);
    return true;
}

namespace {

// Removes what the folder `name` inside the folder open as `at` holds, depth
// first, and with removeFolder the folder too. A link is removed as the link
// it is and never entered, so nothing outside the tree is reached through
// one; every level that fails says so on its way out.
bool RemoveTreeAt(int at, const std::string& name, bool removeFolder)
{
    const int fd = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const qvl::ScopeGuard closeListing([fd] {
        if (fd >= 0)
            close(fd);
    });
    std::vector<std::string> names;
    QVL_RETURN_FALSE_IF_AT(fd < 0 || !qvl::internal::ListNamesAt(fd, &names), kSource, __LINE__);
    for (const std::string& entry : names) {
        struct stat status;
        if (fstatat(fd, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)) {
            QVL_RETURN_FALSE_IF_FALSE_AT(RemoveTreeAt(fd, entry, true), kSource, __LINE__);
        } else {
            QVL_RETURN_FALSE_IF_AT(unlinkat(fd, entry.c_str(), 0) != 0, kSource, __LINE__);
        }
    }
    if (removeFolder)
        QVL_RETURN_FALSE_IF_AT(unlinkat(at, name.c_str(), AT_REMOVEDIR) != 0, kSource, __LINE__);
    return true;
}

}  // namespace

bool RemoveDirectoryRecursive(const std::string& path, bool removeFolder)
{
    QVL_RETURN_FALSE_IF_AT(path.empty(), kSource, __LINE__);
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return RemoveTreeAt(AT_FDCWD, folder, removeFolder);
}

bool IsSingleInstance()
{
    const std::string sought = GetModuleFilePath().substr(GetModuleFilePath().rfind('/') + 1);
    std::vector<std::string> entries;
    if (!qvl::internal::ListNames("/proc", &entries)) {
        QVL_CHECK_LINE_("QVL_RETURN_FAIL_IF", kSource, __LINE__);
        return false;  // unknown: callers then leave shared state alone
    }
    int count = 0;
    for (const std::string& entry : entries) {
        if (entry.empty() || !std::all_of(entry.begin(), entry.end(), ::isdigit))
            continue;
        char target[4096];
        // Only processes whose executable we may read: this user's.
        const ssize_t length = readlink(("/proc/" + entry + "/exe").c_str(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        std::string executable(target, static_cast<size_t>(length));
        executable = executable.substr(executable.rfind('/') + 1);
        if (strcasecmp(executable.c_str(), sought.c_str()) == 0 && ++count == 2)
            break;
    }
    return count == 1;
}

namespace internal {

int FindPrimaryDisplayDeviceIn(const std::string& drmRoot, const std::string& nvidiaRoot, DisplayDevice* device)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(device, kSource, __LINE__);
    std::vector<std::string> entries;
    qvl::internal::ListNames(drmRoot, &entries);
    std::vector<std::pair<int, std::string>> cards;  // cardN, in the order of N
    for (const std::string& entry : entries) {
        if (entry.size() > 4 && entry.compare(0, 4, "card") == 0 &&
            std::all_of(entry.begin() + 4, entry.end(), ::isdigit))
            cards.emplace_back(std::atoi(entry.c_str() + 4), entry);
    }
    std::sort(cards.begin(), cards.end());
    for (const auto& card : cards) {
        std::memset(device, 0, sizeof *device);
        device->cb = sizeof(DisplayDevice);
        const std::string folder = drmRoot + "/" + card.second;
        const std::string vendor = ReadFirstLine(folder + "/device/vendor");
        const std::string product = ReadFirstLine(folder + "/device/device");
        std::string description;
        if (vendor == "0x10de") {
            // The NVIDIA driver names the model; look it up by PCI address.
            char address[256] = {};
            const ssize_t n = readlink((folder + "/device").c_str(), address, sizeof address - 1);
            const std::string pci = n > 0 ? std::string(address, static_cast<size_t>(n)) : std::string();
            std::ifstream info(nvidiaRoot + "/gpus/" + pci.substr(pci.rfind('/') + 1) + "/information");
            for (std::string line; std::getline(info, line);) {
                if (line.compare(0, 6, "Model:") == 0) {
                    description = line.substr(line.find_first_not_of(" \t", 6));
                    break;
                }
            }
            if (description.empty())
                description = "NVIDIA " + product;
        } else if (vendor == "0x1002") {
            description = "AMD " + product;
        } else if (vendor == "0x8086") {
            description = "Intel " + product;
        } else {
            description = vendor + " " + product;
        }
        bool attached = false;
        for (const std::string& entry : entries) {
            if (entry.compare(0, card.second.size() + 1, card.second + "-") == 0 &&
                ReadFirstLine(drmRoot + "/" + entry + "/status") == "connected")
                attached = true;
        }
        CopyText(device->DeviceName, sizeof device->DeviceName, card.second);
        CopyText(device->DeviceString, sizeof device->DeviceString, description);
        CopyText(device->DeviceID, sizeof device->DeviceID, vendor + ":" + product);
        if (attached)
            device->StateFlags |= DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
        if (ReadFirstLine(folder + "/device/boot_vga") == "1")
            device->StateFlags |= DISPLAY_DEVICE_PRIMARY_DEVICE;
        const uint32_t wanted = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;
        if ((device->StateFlags & wanted) == wanted)
            return qvl::STATUS_OK;
    }
    return qvl::STATUS_NOT_SUPPORTED;
}

}  // namespace internal

int FindPrimaryDisplayDevice(DisplayDevice* device)
{
    return internal::FindPrimaryDisplayDeviceIn("/sys/class/drm", "/proc/driver/nvidia", device);
}

bool IsNvidiaGeForceGpu()
{
    DisplayDevice device;
    QVL_RETURN_FALSE_IF_FAILED_AT(FindPrimaryDisplayDevice(&device), kSource, __LINE__);
    std::string description = device.DeviceString;
    std::transform(description.begin(), description.end(), description.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return description.find("NVIDIA") != std::string::npos && description.find("GEFORCE") != std::string::npos;
}

std::string IntToString(int value) { return Printed("%d", value); }
std::string UIntToString(unsigned value) { return Printed("%u", value); }
std::string DoubleToString(double value, unsigned precision)
{
    const qvl::utils::CLocaleScope numbers;
    return Printed("%.*g", static_cast<int>(std::min(precision, 64u)), value);
}
std::string DoubleToString(double value, const char* format)
{
    const qvl::utils::CLocaleScope numbers;
    char buffer[32];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buffer, sizeof buffer, format != nullptr ? format : "%g", value);
#pragma GCC diagnostic pop
    return buffer;
}

double Round(double x) { return std::floor(x + 0.5); }
double DegToRad(double degrees) { return degrees / 180 * kPi; }
double RadToDeg(double radians) { return radians / kPi * 180; }

double NormalizeAngle(double degrees)
{
    const double r = std::fmod(degrees, 360);
    if (r < -180)
        return r + 360;
    if (r > 180)
        return r - 360;
    return r;
}

double AlignAngleTurn(double angle, double reference)
{
    return reference - NormalizeAngle(reference) + NormalizeAngle(angle);
}

}  // namespace Utilities
