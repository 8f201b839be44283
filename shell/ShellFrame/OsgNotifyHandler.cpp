#include "OsgNotifyHandler.h"

OsgNotifyHandler::OsgNotifyHandler(const std::string& path) : m_stream(path, std::ios::out) {}

void OsgNotifyHandler::notify(osg::NotifySeverity, const char* message)
{
    if (message != nullptr)
        m_stream << message;
}
