// Sends OpenSceneGraph's diagnostic messages, unchanged, to the OSG log file.
#pragma once

#include <osg/Notify>

#include <fstream>
#include <string>

class OsgNotifyHandler : public osg::NotifyHandler {
public:
    explicit OsgNotifyHandler(const std::string& path);
    void notify(osg::NotifySeverity severity, const char* message) override;

protected:
    ~OsgNotifyHandler() override = default;

private:
    std::ofstream m_stream;
};
