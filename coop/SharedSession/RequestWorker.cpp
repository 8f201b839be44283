#include "RequestWorker.h"

#include <QMetaObject>

namespace coop {

CRequestWorker::~CRequestWorker()
{
    Abandon();
    if (m_thread.joinable())
        m_thread.join();
}

bool CRequestWorker::Start(ICooperativeClient* client, Request request, Done done)
{
    if (m_busy || client == nullptr || !request)
        return false;
    // An abandoned request has been told to end: its thread is done soon.
    if (m_thread.joinable())
        m_thread.join();
    m_client = client;
    m_done = std::move(done);
    m_busy = true;
    const unsigned serial = ++m_serial;
    qvl::Ref<ICooperativeClient> held(client);
    m_thread = std::thread([this, held, request = std::move(request), serial] {
        const int result = request(held.Get());
        // The destructor waits for this thread, so the object is still there
        // to take the result.
        QMetaObject::invokeMethod(
            this, [this, serial, result] { Finish(serial, result); }, Qt::QueuedConnection);
    });
    return true;
}

void CRequestWorker::Abandon()
{
    if (!m_busy)
        return;
    ++m_serial;
    m_busy = false;
    m_done = nullptr;
    if (m_client)
        m_client->Disconnect();
}

void CRequestWorker::Finish(unsigned serial, int result)
{
    // An abandoned request's result, while a newer one may run.
    if (serial != m_serial || !m_busy)
        return;
    if (m_thread.joinable())
        m_thread.join();
    m_busy = false;
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(result);
}

}  // namespace coop
