// The entry point of a module. Compiled into each module itself (not taken
// from the helper archive, whose symbols stay hidden), so that every module
// exports exactly this one function over its own export table.
#include <qvl/PlugDLL.h>
#include <qvl/Result.h>

extern "C" int GetExport(const char* id, qvl::IObject** out)
{
    qvl::PlugDLL& table = qvl::PlugDLL::GetInstance();
    if (out == nullptr)
        return qvl::STATUS_FAIL;
    return table.FindExport(id, out);
}
