/*
 * Turns a finished request into a reply object: the constructor takes the status and body out of
 * the client once, and the getters answer from those stored values.
 */
#include "HttpResponse.h"

#include "WinHttpClient.h"

#include <cstdlib>

using namespace qvl;

namespace coop {

namespace {

// The status text as a decimal number: an optional sign, then digits.
int StatusOf(const std::string& text)
{
    size_t at = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    long value = 0;
    // Stops at the first non-digit, so "200 OK" gives 200 and an empty text 0. The bound keeps
    // value below 10000000, so it cannot overflow.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 1000000; ++at)
        value = value * 10 + (text[at] - '0');
    return static_cast<int>(!text.empty() && text[0] == '-' ? -value : value);
}

}  // namespace

CHTTPResponse::CHTTPResponse(const WinHttpClient& client)
    : m_statusCode(StatusOf(client.GetStatusText())), m_content(client.GetContentText())
{
}

int CHTTPResponse::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<IHTTPResponse>(IHTTPResponse::IID(), this), QueryPart<IHTTPResponse>(IObject::IID(), this),
         QueryPart<IHTTPResponse>(IObjectBase::IID(), this)});
}

int CHTTPResponse::GetStatusCode(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_statusCode;
    return 0;
}

int CHTTPResponse::GetContent(IString** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    StoreString(m_content, out);
    return 0;
}

// The cast makes a negative status a huge number, so only 200 to 299 succeed: 204 / 100 is 2, 304
// / 100 is 3.
int CHTTPResponse::IsSuccess(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = static_cast<unsigned>(m_statusCode) / 100 == 2;
    return 0;
}

}  // namespace coop
