#include "ScanLog.h"

#include "RoughModelFactories.h"
#include "StoneModelerFactory.h"

#include <qvl/interfaces/ILogger.h>

namespace inclusionscan {

namespace {

template <class Factory>
bool LogThrough(const char* function, const char* file, int line, const std::string& message)
{
    if (Factory::Peek() == nullptr)
        return false;
    qvl::Ref<qvl::ILogger> logger = Factory::template GetImport<qvl::ILogger>("Logger");
    if (!logger)
        return false;
    logger->Log("Main", qvl::LOG_DEBUG, Factory::kClassId, function, file, line, message.c_str());
    return true;
}

}  // namespace

void LogDebug(const char* function, const char* file, int line, const std::string& message)
{
    if (!LogThrough<CXrayRoughModelCalculatorFactory>(function, file, line, message))
        LogThrough<CXRayStoneModelerFactory>(function, file, line, message);
}

}  // namespace inclusionscan
