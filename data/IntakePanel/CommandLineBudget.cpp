/*
 * Decides which of a list of paths may be opened within a byte budget and a number of tabs, and
 * words the one line that tells what was not. Choose walks the paths in order, gives each a fate
 * and reserves the estimate of a chosen one in m_pending. For each chosen name the caller then
 * asks Fits, loads it and reports the outcome through Loaded, Refused or Closed, which move its
 * bytes between m_pending, m_taken and m_kept. Every index handed out is a position in both
 * m_paths and m_names. Told builds its text from the fates, so it belongs after the last load.
 */
#include "CommandLineBudget.h"

#include "FileDialogText.h"

#include <PictureKit/PictureLimits.h>
#include <qvl/utils/FileSystem.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using fileheaders::LoaderKind;
using fileheaders::Plus;

const uint64_t CCommandLineBudget::kUnknownBytes = fileheaders::UnknownBytes(fileheaders::Keeping::Shown);

namespace {

// Why a name is no file to open, by the type of its stat.
std::string NotAFileWhy(int type, bool several)
{
    // The value is the S_IFMT part of st_mode, which LookAt keeps in Name::error, so it compares
    // directly with the S_IF constants.
    switch (type) {
    case S_IFDIR:
        return several ? "are folders" : "is a folder";
    case S_IFIFO:
        return several ? "are named pipes" : "is a named pipe";
    case S_IFCHR:
    case S_IFBLK:
        return several ? "are devices" : "is a device";
    case S_IFSOCK:
        return several ? "are sockets" : "is a socket";
    default:
        return several ? "are no regular files" : "is no regular file";
    }
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

uint64_t CCommandLineBudget::EstimateBytes(const std::string& path, LoaderKind kind)
{
    // Answered before the file is touched: a name without a loader costs no open.
    if (kind == LoaderKind::None)
        return 0;
    const int fd = FileSystem::OpenRegularFile(path);
    // A failed open is passed on as a negative descriptor, so the estimator also decides what an
    // unread file counts; only the close below is skipped.
    const uint64_t bytes =
        fileheaders::EstimateBytes(fd, CFileDialogText::GetFileExtension(path), kind, fileheaders::Keeping::Shown);
    if (fd >= 0)
        ::close(fd);
    return bytes;
}

CCommandLineBudget::CCommandLineBudget(std::vector<std::string> paths, uint64_t budget, KindOf kindOf)
    : m_paths(std::move(paths)), m_names(m_paths.size()), m_budget(budget), m_kindOf(std::move(kindOf))
{
}

void CCommandLineBudget::LookAt(size_t i)
{
    const std::string& path = m_paths[i];
    Name& name = m_names[i];
    const std::string extension = CFileDialogText::GetFileExtension(path);
    // A project is read by no data loader, so its kind stays None. It has to bypass the kind test
    // below, or it would end as NoLoader.
    const bool project = extension == "qvlprj";
    if (!project) {
        // The registry is asked once an extension.
        auto kind = m_kinds.find(extension);
        if (kind == m_kinds.end())
            kind = m_kinds.emplace(extension, m_kindOf(extension)).first;
        name.kind = kind->second;
        // Returns without raising m_failed and before any stat: names of foreign types do not use
        // up the failures that end Choose.
        if (name.kind == LoaderKind::None) {
            name.fate = Fate::NoLoader;
            return;
        }
    }
    // Told here, with its reason, rather than by a loader that fails on it
    // in words of its own, or waits on a pipe.
    struct stat st;
    // The || stops at the first call that fails, so errno belongs to that call. It must be copied
    // before any other library call can overwrite it.
    if (::stat(path.c_str(), &st) != 0 || ::access(path.c_str(), R_OK) != 0) {
        name.fate = Fate::Unreadable;
        name.error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        name.fate = Fate::NotAFile;
        // Takes the place of an errno. Told groups by fate and this number, so folders and pipes
        // become separate reasons.
        name.error = int(st.st_mode & S_IFMT);
    } else if (name.kind == LoaderKind::Picture && uint64_t(st.st_size) > PictureKit::kMaxPictureFileBytes) {
        name.fate = Fate::TooLarge;
    }
    // Left is the starting value, so any other fate was set by a test above.
    if (name.fate != Fate::Left) {
        ++m_failed;
        return;
    }
    if (project) {
        // The project file's own size serves as estimate and as held, so Loaded charges a project
        // for growth beyond that size.
        name.bytes = uint64_t(st.st_size);
        name.held = name.bytes;
    } else {
        // One read of the header for what it takes shown and held.
        const int fd = FileSystem::OpenRegularFile(path);
        const fileheaders::FileShape file = fileheaders::ReadFileShape(fd, extension, name.kind);
        if (fd >= 0)
            ::close(fd);
        name.bytes = fileheaders::EstimateBytes(file, name.kind, fileheaders::Keeping::Shown);
        name.held = fileheaders::EstimateBytes(file, name.kind, fileheaders::Keeping::Held);
    }
    // With a budget of 1000, 300 taken, 100 kept and 400 pending, a name of 200 fits exactly and
    // one of 250 is passed over.
    const uint64_t sum = Plus(Plus(Plus(m_taken, m_kept), m_pending), name.bytes);
    if (sum > m_budget) {
        name.fate = Fate::PassedOver;
        ++m_failed;
        return;
    }
    // Reserved at once, so that the next name looked at in the same pass sees this one's share as
    // gone.
    m_pending = Plus(m_pending, name.bytes);
    name.fate = Fate::Chosen;
}

std::vector<size_t> CCommandLineBudget::Choose()
{
    std::vector<size_t> chosen;
    // Looked at one after the other, and no further than the bounds: a list
    // of thousands costs no more than what it opens.
    size_t open = Opened();
    // Both bounds hold over all calls: m_next and m_failed are not reset, and with 15 names open
    // at most 5 more are chosen. Only names in state Opens count at the start, so every name of
    // the previous batch must be settled before the next call.
    while (m_next < m_names.size() && open < kMostNames && m_failed < kMostNames) {
        const size_t i = m_next++;
        LookAt(i);
        if (m_names[i].fate == Fate::Chosen) {
            chosen.push_back(i);
            ++open;
        }
    }
    return chosen;
}

bool CCommandLineBudget::Fits(size_t i)
{
    // Beside what the names open take, whatever the names chosen after it
    // would: those are looked at again as they come.
    Name& name = m_names[i];
    // A yes leaves the reservation in m_pending; Loaded or Refused releases it later.
    if (Plus(Plus(m_taken, m_kept), name.bytes) <= m_budget)
        return true;
    // The min keeps the unsigned sum from wrapping round below zero.
    m_pending -= std::min(m_pending, name.bytes);
    name.fate = Fate::PassedOver;
    ++m_failed;
    return false;
}

bool CCommandLineBudget::Loaded(size_t i, uint64_t grown, bool closable)
{
    Name& name = m_names[i];
    // The reservation is released by the old estimate, before name.bytes can grow below; later it
    // would free more than was reserved.
    m_pending -= std::min(m_pending, name.bytes);
    // What the data holds beyond its estimate is what the estimate missed,
    // shown as often as a view shows it.
    if (grown > Plus(name.held, kLoadSlackBytes))
        name.bytes = Plus(name.bytes, fileheaders::ShownBytes(grown - name.held, name.kind));
    // Here name.bytes is the final charge. With 10 MB held, growth of 11 MB lies within the slack
    // and adds nothing; growth of 15 MB passes the whole 5 MB of excess to ShownBytes, not just
    // the 3 MB above the slack.
    const uint64_t sum = Plus(Plus(m_taken, m_kept), name.bytes);
    // An overrun adds nothing to m_taken. Without closable the name is charged and opened even
    // above the budget, and the false returned only reports it.
    if (sum > m_budget && closable) {
        name.fate = Fate::Overran;
        ++m_failed;
        return false;
    }
    m_taken = Plus(m_taken, name.bytes);
    name.fate = Fate::Opens;
    return sum <= m_budget;
}

// Nothing lowers m_kept again, so each remainder narrows the room for all later names.
void CCommandLineBudget::Closed(size_t, uint64_t left) { m_kept = Plus(m_kept, left); }

void CCommandLineBudget::Refused(size_t i)
{
    // Takes back the charge from where it lies: m_pending when the load failed, m_taken when
    // showing failed after Loaded. In the second case name.bytes is the same raised figure that
    // was added.
    Name& name = m_names[i];
    if (name.fate == Fate::Chosen)
        m_pending -= std::min(m_pending, name.bytes);
    else if (name.fate == Fate::Opens)
        m_taken -= std::min(m_taken, name.bytes);
    name.fate = Fate::Refused;
    ++m_failed;
}

size_t CCommandLineBudget::Counted(Fate fate) const
{
    return size_t(
        std::count_if(m_names.begin(), m_names.end(), [fate](const Name& name) { return name.fate == fate; }));
}

size_t CCommandLineBudget::Opened() const { return Counted(Fate::Opens); }

std::string CCommandLineBudget::Told() const
{
    const size_t opened = Opened();
    const size_t passed = Counted(Fate::PassedOver) + Counted(Fate::Overran);
    // A chosen name still unloaded means that the list was stopped early, so it is told as left.
    const size_t left = Counted(Fate::Left) + Counted(Fate::Chosen);
    const size_t refused = Counted(Fate::Refused);
    const size_t notOpened = m_names.size() - opened - left;
    const bool bound = passed > 0 || left > 0;
    // Silent when refusals by loaders are all that did not open, since those were told when they
    // happened.
    if (!bound && notOpened == refused)
        return std::string();

    // The reasons, each with its names in order: a type of file, an errno.
    struct Reason {
        Fate fate;
        int error;
        std::vector<size_t> names;
    };
    std::vector<Reason> reasons;
    for (size_t i = 0; i < m_names.size(); ++i) {
        const Name& name = m_names[i];
        if (name.fate == Fate::Opens || name.fate == Fate::Left || name.fate == Fate::Chosen ||
            name.fate == Fate::PassedOver || name.fate == Fate::Overran)
            continue;
        // Other fates get 0, so each of them forms a single group.
        const int error = name.fate == Fate::Unreadable || name.fate == Fate::NotAFile ? name.error : 0;
        auto reason = std::find_if(reasons.begin(), reasons.end(),
                                   [&name, error](const Reason& r) { return r.fate == name.fate && r.error == error; });
        if (reason == reasons.end())
            reason = reasons.insert(reasons.end(), Reason{name.fate, error, {}});
        reason->names.push_back(i);
    }
    const auto why = [](const Reason& reason, bool several) -> std::string {
        switch (reason.fate) {
        case Fate::Unreadable:
            return std::string("cannot be read: ") + std::strerror(reason.error);
        case Fate::NotAFile:
            return NotAFileWhy(reason.error, several);
        case Fate::TooLarge:
            return std::string(several ? "are" : "is") + " larger than the " + Size(PictureKit::kMaxPictureFileBytes) +
                   " that the picture loaders read";
        case Fate::NoLoader:
            return std::string(several ? "are" : "is") + " of a type that no loader reads";
        default:
            return several ? "do not load" : "does not load";
        }
    };

    // One name that does not open for a reason of its own, and nothing
    // else: the error of that name alone.
    if (!bound && notOpened == 1 && reasons.size() == 1) {
        // For a folder this reads: Cannot load file "/data/scans": it is a folder. An unreadable
        // file gives the system's error text without the "it".
        const Reason& reason = reasons.front();
        std::string text = why(reason, false);
        if (reason.fate != Fate::Unreadable)
            text = "it " + text;
        else
            text = std::strerror(reason.error);
        return "Cannot load file " + Quoted(m_paths[reason.names.front()]) + ": " + text + ".";
    }

    std::string text = bound ? "The files named on the command line open while they fit the memory this machine can "
                               "give them now (about " +
                                   Size(m_budget) + ") and " + std::to_string(kMostNames) + " tabs: "
                             : "Of the files named on the command line, ";
    const std::string names = std::to_string(m_names.size()) + (m_names.size() == 1 ? " name" : " names");
    if (opened == 0)
        text += "none of the " + names + " is opened";
    else
        text += std::to_string(opened) + " of the " + names + " (about " + Size(m_taken) +
                (opened == 1 ? ") is" : ") are") + " opened";
    bool more = false;
    if (passed > 0) {
        // One name reads "a" (about 3 GB) was passed over; two read 2 were passed over: "a" (about
        // 3 GB), "b" (about 4 GB).
        text += passed == 1 ? "; " : "; " + std::to_string(passed) + " were passed over: ";
        bool first = true;
        for (size_t i = 0; i < m_names.size(); ++i) {
            const Fate fate = m_names[i].fate;
            if (fate != Fate::PassedOver && fate != Fate::Overran)
                continue;
            text += (first ? "" : ", ") + Quoted(m_paths[i]) + " (about " + Size(m_names[i].bytes) +
                    (fate == Fate::Overran ? " once loaded)" : ")");
            first = false;
        }
        if (passed == 1)
            text += " was passed over";
        more = true;
    }
    for (const Reason& reason : reasons) {
        const size_t count = reason.names.size();
        // Three names read "a", "b" and "c"; five read "a", "b", "c" and 2 more. The last name
        // gets its "and" only when all are listed, so the word comes once.
        const size_t named = std::min(count, kNamedOfAReason);
        text += "; ";
        for (size_t k = 0; k < named; ++k)
            text += (k == 0 ? "" : (k + 1 == count ? " and " : ", ")) + Quoted(m_paths[reason.names[k]]);
        if (count > named)
            text += " and " + std::to_string(count - named) + " more";
        text += " " + why(reason, count > 1);
        more = true;
    }
    if (left > 0) {
        // As left is above zero the search finds a name, and the index is valid for m_paths.
        const size_t from =
            size_t(std::find_if(m_names.begin(), m_names.end(),
                                [](const Name& name) { return name.fate == Fate::Left || name.fate == Fate::Chosen; }) -
                   m_names.begin());
        text += more ? "; and " : ", and ";
        text += left == 1 ? Quoted(m_paths[from]) + " was left"
                          : std::to_string(left) + " were left, from " + Quoted(m_paths[from]) + " on";
    }
    return text + ".";
}

std::string CCommandLineBudget::Size(uint64_t bytes) { return fileheaders::SizeText(bytes); }
