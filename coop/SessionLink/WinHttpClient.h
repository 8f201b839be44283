// One HTTP request of an upload, made on the calling thread: up to three
// attempts, the user's proxy once a send has failed, and the answer's body
// read whole and decoded by the charset its headers name. libcurl carries the
// request; one object serves one request.
#pragma once

#include <cstdint>
#include <string>

namespace coop {

class WinHttpClient {
public:
    explicit WinHttpClient(std::string address);
    ~WinHttpClient();
    WinHttpClient(const WinHttpClient&) = delete;
    WinHttpClient& operator=(const WinHttpClient&) = delete;

    // A copy of the bytes is held as the request's body; false for null
    // bytes (the held body stays as it was) or when no memory can be had
    // (no body is held then).
    bool SetRequestBody(const void* bytes, unsigned length);
    // Sends the request with the verb ("POST" in any letter case; any other
    // verb is refused); true when an answer was received and read.
    bool SendRequest(const std::string& verb);
    std::string GetStatusText() const { return m_statusText; }
    // The answer's body as UTF-8 text.
    std::string GetContentText() const { return m_content; }

    // Header lines added to the request, separated by CRLF.
    std::string additionalHeaders;
    // Milliseconds; 0 is no limit. Name resolution and the connection share
    // one limit, their sum (libcurl has no limit of its own for the
    // resolution); sending and receiving each end when no byte has moved
    // for their time.
    int resolveTimeout = 0;
    int connectTimeout = 60000;
    int sendTimeout = 30000;
    int receiveTimeout = 30000;

    // The part of an answer's body that is kept: the server answers an
    // upload with a short file record, and no answer is read without end.
    static constexpr size_t kMaxReceivedBytes = size_t(16) << 20;

private:
    enum class Attempt { Complete, NotSent, NoAnswer, OutOfMemory };
    Attempt Try(const std::string& proxy);

    void* m_session = nullptr;  // the libcurl handle, made by the first request
    std::string m_address;
    std::string m_rawHeaders;
    std::string m_charset;
    std::string m_received;
    std::string m_content;
    std::string m_statusText;
    std::string m_requestBody;
    bool m_hasRequestBody = false;
    std::string m_userAgent = "WinHttpClient";
};

}  // namespace coop
