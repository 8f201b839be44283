// Runs one request of the cooperative client on a thread of its own, so that
// the GUI thread never waits while a server is slow to take the connection
// that the request makes first; the result comes back on the thread that
// started the request.
#pragma once

#include <coop/ICooperativeClient.h>

#include <qvl/helpers/Ref.h>

#include <QObject>

#include <functional>
#include <thread>

namespace coop {

class CRequestWorker : public QObject {
    Q_OBJECT
public:
    using Request = std::function<int(ICooperativeClient*)>;
    using Done = std::function<void(int result)>;

    explicit CRequestWorker(QObject* parent = nullptr) : QObject(parent) {}
    // Gives up a request still running and waits for its thread.
    ~CRequestWorker() override;

    // Runs the request with the client; done gets its result later, on this
    // object's thread. False, and nothing runs, while another one runs.
    bool Start(ICooperativeClient* client, Request request, Done done);
    bool Busy() const { return m_busy; }
    // The running request's result is dropped, and the connection that it
    // is making is given up (the client's Disconnect).
    void Abandon();

private:
    void Finish(unsigned serial, int result);

    qvl::Ref<ICooperativeClient> m_client;
    std::thread m_thread;
    Done m_done;
    bool m_busy = false;
    unsigned m_serial = 0;
};

}  // namespace coop
