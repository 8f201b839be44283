/*
 * Gathers the errors logged while a thread has a failure open and hands them over as one when its
 * outermost Close comes. Open and Close count the nesting for each thread, Hold files a record
 * under the thread's entry or the oldest one, and TextOf makes the text of a box from the result.
 * m_lock guards the entries; TextOf reads only the Failure it is given and takes no lock.
 */
#include "FailureGather.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace {
QString MessageOf(qvl::ILogData* record)
{
    const char* message = record != nullptr ? record->GetMessage() : nullptr;
    return QString::fromUtf8(message != nullptr ? message : "");
}
}  // namespace

// Call with m_lock held; the iterator is good only until m_open next grows or shrinks.
std::vector<CFailureGather::Held>::iterator CFailureGather::OwnLocked()
{
    const std::thread::id self = std::this_thread::get_id();
    return std::find_if(m_open.begin(), m_open.end(), [self](const Held& held) { return held.thread == self; });
}

void CFailureGather::Open()
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto own = OwnLocked();
    if (own == m_open.end()) {
        m_open.emplace_back();
        own = m_open.end() - 1;
        own->thread = std::this_thread::get_id();
    }
    ++own->depth;
}

bool CFailureGather::Close(Failure* out)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto own = OwnLocked();
    // Open, Open, Close, Close on one thread takes depth through 1, 2, 1, 0, so only the second
    // Close goes on.
    if (own == m_open.end() || --own->depth > 0)
        return false;
    Failure failure = std::move(own->failure);
    m_open.erase(own);
    if (!failure.headline)
        return false;
    if (out != nullptr)
        *out = std::move(failure);
    return true;
}

bool CFailureGather::Hold(qvl::ILogData* record)
{
    if (record == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_open.empty())
        return false;
    auto own = OwnLocked();
    Failure& failure = (own != m_open.end() ? *own : m_open.front()).failure;
    // Each error is the headline until another comes: the action's own
    // message is the last it logs.
    if (failure.headline) {
        // With ten reasons kept, twelve errors leave the twelfth as headline, the first ten as
        // reasons and untold at 1.
        if (failure.reasons.size() < kMaxReasons)
            failure.reasons.push_back(std::move(failure.headline));
        else
            ++failure.untold;
    }
    failure.headline = qvl::Ref<qvl::ILogData>(record);
    return true;
}

QString CFailureGather::TextOf(const Failure& failure)
{
    const QString headline = MessageOf(failure.headline.Get());
    QStringList lines;
    for (const qvl::Ref<qvl::ILogData>& reason : failure.reasons) {
        const QString line = MessageOf(reason.Get());
        if (!line.isEmpty() && line != headline && !lines.contains(line))
            lines.push_back(line);
    }
    if (failure.untold > 0)
        lines.push_back(failure.untold == 1 ? QString("1 more error is in the log.")
                                            : QString("%1 more errors are in the log.").arg(failure.untold));
    return lines.isEmpty() ? headline : headline + "\n\n" + lines.join('\n');
}
