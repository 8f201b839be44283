// The exported class object of DualOut: makes one stereo output per widget,
// each with a mode setter of its own, and carries the library's logging.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>
#include <vk/stereo/IStereoModeSetter.h>
#include <vk/stereo/IStereoOut.h>

namespace stereoout {

class COpenGLStereoOutClass : public IStereoOutClass,
                              public qvl::IImportsContainer,
                              public qvl::Singleton<COpenGLStereoOutClass, IStereoOutClass>,
                              public qvl::ImportsContainerImpl<COpenGLStereoOutClass>,
                              public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(COpenGLStereoOutClass)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(COpenGLStereoOutClass)
    QVL_CLASS_ID("com.velquor.vk.COpenGLStereoOutClass/1.1")
    int QueryInterface(const char* id, void** out) override;

    int CreateStereoOut(IStereoOut** out) override;
    int CreateStereoOutReserved(void* reserved, IStereoOut** out) override;

    // Reads one GL error and, when there is one, logs it at WARN on "Main";
    // an error never fails the caller.
    static void CheckGLError(const char* scope, const char* file, int line);
};

}  // namespace stereoout

// The log names the source as the file using it does, through its own kFile.
#define STEREO_CHECK_GL(scope) ::stereoout::COpenGLStereoOutClass::CheckGLError(scope, kFile, __LINE__)
