// The headset window's key handler: the key r recentres the head tracking.
#pragma once

#include "OculusDevice.h"

#include <osgGA/GUIEventHandler>

class OculusEventHandler : public osgGA::GUIEventHandler {
public:
    explicit OculusEventHandler(OculusDevice* device) : m_device(device) {}
    bool handle(const osgGA::GUIEventAdapter& event, osgGA::GUIActionAdapter& action) override;

private:
    osg::ref_ptr<OculusDevice> m_device;
};
