// The exported class object of DualModeSwitch: makes one mode setter per
// stereo output.
#pragma once

#include <qvl/helpers/Singleton.h>
#include <qvl/ObjectImpl.h>
#include <vk/stereo/IStereoModeSetter.h>

namespace stereomodesetter {

class CQTOpenGLStereoModeSetterClass : public IStereoModeSetterClass,
                                       public qvl::Singleton<CQTOpenGLStereoModeSetterClass, IStereoModeSetterClass>,
                                       public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CQTOpenGLStereoModeSetterClass)
    int QueryInterface(const char* id, void** out) override;

    int Create(IStereoModeSetter** out) override;
};

}  // namespace stereomodesetter
