#include "WinHttpClient.h"

#include "HttpUtils.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <new>

namespace coop {

namespace {

using Clock = std::chrono::steady_clock;

void InitialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool SameLetters(const std::string& text, const char* lower)
{
    size_t i = 0;
    for (; lower[i] != '\0'; ++i) {
        if (i >= text.size())
            return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return i == text.size();
}

// What one attempt gathers from libcurl while it runs.
struct Transfer {
    std::string* rawHeaders;
    std::string* received;
    bool cut = false;          // the body reached the part that is kept
    bool outOfMemory = false;  // no larger buffer could be had
    bool stalled = false;
    int sendTimeout = 0;
    int receiveTimeout = 0;
    curl_off_t sent = 0;
    Clock::time_point lastSent = Clock::now();
    Clock::time_point lastReceived = Clock::now();
};

size_t AppendBody(char* data, size_t size, size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    transfer.lastReceived = Clock::now();
    const size_t bytes = size * count;
    const size_t room = WinHttpClient::kMaxReceivedBytes - transfer.received->size();
    try {
        transfer.received->append(data, bytes < room ? bytes : room);
    } catch (const std::bad_alloc&) {
        transfer.outOfMemory = true;
        return 0;
    }
    if (bytes < room)
        return bytes;
    transfer.cut = true;
    return 0;  // ends the transfer here: what was kept is the answer
}

// The header block of the last answer: a status line starts a new block.
size_t AppendHeader(char* data, size_t size, size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    transfer.lastReceived = Clock::now();
    const std::string line(data, size * count);
    if (line.compare(0, 5, "HTTP/") == 0)
        transfer.rawHeaders->clear();
    if (transfer.rawHeaders->size() + line.size() <= WinHttpClient::kMaxReceivedBytes)
        *transfer.rawHeaders += line;
    return size * count;
}

// Sending ends when no byte of the body has gone for the send time-out,
// waiting for the answer when nothing has come for the receive time-out.
int WatchProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    const auto now = Clock::now();
    if (uploaded != transfer.sent) {
        transfer.sent = uploaded;
        transfer.lastSent = now;
    }
    const auto since = [&](Clock::time_point at) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now - at).count();
    };
    const bool sending = uploaded < uploadTotal;
    if (sending && transfer.sendTimeout > 0 && since(transfer.lastSent) > transfer.sendTimeout)
        transfer.stalled = true;
    const Clock::time_point lastMoved =
        transfer.lastSent > transfer.lastReceived ? transfer.lastSent : transfer.lastReceived;
    if (!sending && transfer.receiveTimeout > 0 && since(lastMoved) > transfer.receiveTimeout)
        transfer.stalled = true;
    return transfer.stalled ? 1 : 0;
}

}  // namespace

WinHttpClient::WinHttpClient(std::string address) : m_address(std::move(address)) {}

WinHttpClient::~WinHttpClient()
{
    if (m_session != nullptr)
        curl_easy_cleanup(static_cast<CURL*>(m_session));
}

bool WinHttpClient::SetRequestBody(const void* bytes, unsigned length)
{
    if (bytes == nullptr)
        return false;
    m_requestBody.clear();
    m_hasRequestBody = false;
    try {
        m_requestBody.assign(static_cast<const char*>(bytes), length);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_hasRequestBody = true;
    return true;
}

WinHttpClient::Attempt WinHttpClient::Try(const std::string& proxy)
{
    CURL* curl = static_cast<CURL*>(m_session);
    curl_easy_reset(curl);
    Transfer transfer;
    transfer.rawHeaders = &m_rawHeaders;
    transfer.received = &m_received;
    transfer.sendTimeout = sendTimeout;
    transfer.receiveTimeout = receiveTimeout;
    m_received.clear();

    // The additional header lines, and none of libcurl's "Expect", which a
    // server of this protocol does not answer.
    curl_slist* headers = nullptr;
    for (size_t at = 0; at <= additionalHeaders.size();) {
        size_t end = additionalHeaders.find("\r\n", at);
        if (end == std::string::npos)
            end = additionalHeaders.size();
        if (end > at)
            headers = curl_slist_append(headers, additionalHeaders.substr(at, end - at).c_str());
        at = end + 2;
    }
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, m_address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, m_userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, m_hasRequestBody ? m_requestBody.data() : "");
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(m_hasRequestBody ? m_requestBody.size() : 0));
    // Straight to the server unless the user's proxy is to be taken.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    const char* noProxy = std::getenv("no_proxy") != nullptr ? std::getenv("no_proxy") : std::getenv("NO_PROXY");
    if (!proxy.empty() && noProxy != nullptr)
        curl_easy_setopt(curl, CURLOPT_NOPROXY, noProxy);
    if (resolveTimeout > 0 && connectTimeout > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(resolveTimeout) + connectTimeout);
    else
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 0L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &AppendHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &WatchProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && (transfer.cut || transfer.outOfMemory) && status != 0)) {
        m_statusText = std::to_string(status);
        const std::string charset = CharsetOfHeaders(m_rawHeaders);
        if (!charset.empty())
            m_charset = charset;
        const std::string decoded = DecodeReplyBody(m_received, m_charset);
        if (!decoded.empty() || m_received.empty())
            m_content = decoded;
        return transfer.outOfMemory ? Attempt::OutOfMemory : Attempt::Complete;
    }
    curl_off_t connected = 0;
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
    return connected == 0 ? Attempt::NotSent : Attempt::NoAnswer;
}

bool WinHttpClient::SendRequest(const std::string& verb)
{
    if (m_address.empty() || !SameLetters(verb, "post"))
        return false;
    InitialiseCurl();
    if (m_session == nullptr)
        m_session = curl_easy_init();
    if (m_session == nullptr)
        return false;
    CURLU* url = curl_url();
    const bool parsed = url != nullptr && curl_url_set(url, CURLUPART_URL, m_address.c_str(), 0) == CURLUE_OK;
    curl_url_cleanup(url);
    if (!parsed)
        return false;
    // Three attempts. One whose request could not be sent looks for the
    // user's proxy, which the attempts after it go through.
    std::string proxy;
    for (int attempt = 0; attempt < 3; ++attempt) {
        switch (Try(proxy)) {
        case Attempt::Complete:
            return true;
        case Attempt::OutOfMemory:
            return false;
        case Attempt::NotSent:
            if (proxy.empty())
                proxy = UserProxyFor(m_address);
            break;
        case Attempt::NoAnswer:
            break;
        }
    }
    return false;
}

}  // namespace coop
