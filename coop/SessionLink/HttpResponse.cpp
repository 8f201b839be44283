#include "HttpResponse.h"

using namespace qvl;

namespace coop {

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

int CHTTPResponse::IsSuccess(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = static_cast<unsigned>(m_statusCode) / 100 == 2;
    return 0;
}

}  // namespace coop
