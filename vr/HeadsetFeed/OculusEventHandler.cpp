/*
 * Consumes the key press of a lower-case r; other events return false, unhandled.
 */
#include "OculusEventHandler.h"

bool OculusEventHandler::handle(const osgGA::GUIEventAdapter& event, osgGA::GUIActionAdapter&)
{
    if (event.getEventType() == osgGA::GUIEventAdapter::KEYDOWN && event.getKey() == 'r') {
        m_device->recenter();
        return true;
    }
    return false;
}
