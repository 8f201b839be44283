// The failures open on each thread and the errors that each of them holds
// until it closes, so that the errors of one action of the user reach the
// user in one box: the action's own message, logged last, over the reasons
// logged before it.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/ILogger.h>

#include <QString>

#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

class CFailureGather {
public:
    // What a closed failure tells: its last error, the errors before it in
    // the order they came, as many as it keeps, and how many more came.
    struct Failure {
        qvl::Ref<qvl::ILogData> headline;
        std::vector<qvl::Ref<qvl::ILogData>> reasons;
        size_t untold = 0;
    };
    // A box taller than the screen would hide its OK button: the reasons
    // past these are counted, and the log holds them.
    static constexpr size_t kMaxReasons = 10;

    // Opens a failure on the calling thread, or a part of the one open there.
    void Open();
    // Ends the calling thread's innermost failure. True, with what it held,
    // when that ends the outermost one and it held an error; a close without
    // an open is ignored.
    bool Close(Failure* out);
    // Takes the record into the calling thread's open failure or, on a
    // thread without one, into the failure opened first of those open: an
    // action's work on a thread of its own (a reader that a progress dialog
    // waits for) tells its reasons there. False when no failure is open.
    // Any thread, inside the logger's delivery.
    bool Hold(qvl::ILogData* record);

    // The text of a failure's box: its headline, then a blank line and its
    // reasons one a line, a reason written twice once, and the count of
    // those not kept.
    static QString TextOf(const Failure& failure);

private:
    struct Held {
        std::thread::id thread;
        int depth = 0;
        Failure failure;
    };
    // The calling thread's failure, or none.
    std::vector<Held>::iterator OwnLocked();

    std::mutex m_lock;
    // The open failures, one for each thread that opened one, in the order
    // they were opened.
    std::vector<Held> m_open;
};
