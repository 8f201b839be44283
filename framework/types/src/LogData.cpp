/*
 * Fills a log record by copying every text it is given, so the record does not depend on the
 * caller's strings after construction. A null text is accepted and stays null.
 */
#include "LogData.h"

namespace qvl {

CLogData::CLogData(const char* channel, int level, const char* source, const char* function, const char* file, int line,
                   const char* message)
    : m_channel(Copy(channel)),
      m_level(level),
      m_source(Copy(source)),
      m_function(Copy(function)),
      m_file(Copy(file)),
      m_line(line),
      m_message(Copy(message))
{
}

int CLogData::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<ILogData>(ILogData::IID(), this), QueryPart<ILogData>(IObject::IID(), this),
                           QueryPart<ILogData>(IObjectBase::IID(), this)});
}

}  // namespace qvl
