// The reply of one HTTP request: its status code and body.
#pragma once

#include "CoopShared.h"

#include <coop/ICooperativeClient.h>

#include <qvl/ObjectImpl.h>

namespace coop {

class WinHttpClient;

class CHTTPResponse : public IHTTPResponse, public qvl::ObjectImpl {
public:
    // The body as UTF-8 text, decoded by the charset of the answer.
    CHTTPResponse(int statusCode, std::string content) : m_statusCode(statusCode), m_content(std::move(content)) {}
    // The status and content of a request client that has finished. The
    // content stays UTF-8: a name of the stored file outside Latin-1 would
    // not survive being cut to one byte per character.
    explicit CHTTPResponse(const WinHttpClient& client);
    QVL_IMPLEMENT_OBJECT(CHTTPResponse)
    int QueryInterface(const char* id, void** out) override;
    int GetStatusCode(int* out) override;
    int GetContent(qvl::IString** out) override;
    int IsSuccess(bool* out) override;

private:
    int m_statusCode;
    std::string m_content;
};

}  // namespace coop
