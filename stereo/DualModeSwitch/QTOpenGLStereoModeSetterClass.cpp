/*
 * Hands out mode setters through the plug-in's class object: QueryInterface answers for the class
 * interface and its two object bases, and Create builds a setter that is ready in the GL context
 * current at the call.
 */
#include "QTOpenGLStereoModeSetterClass.h"

#include "QTOpenGLStereoModeSetter.h"

#include <qvl/PlugDLL.h>

namespace stereomodesetter {

int CQTOpenGLStereoModeSetterClass::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IStereoModeSetterClass>(IStereoModeSetterClass::IID(), this),
                                qvl::QueryPart<IStereoModeSetterClass>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IStereoModeSetterClass>(qvl::IObjectBase::IID(), this)});
}

int CQTOpenGLStereoModeSetterClass::Create(IStereoModeSetter** out)
{
    qvl::Ref<CQTOpenGLStereoModeSetter> setter(new CQTOpenGLStereoModeSetter());
    setter->BuildInterlaceProgram();
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    // The caller's own reference, taken before the local Ref gives up its hold on return.
    setter->AddRef();
    *out = setter.Get();
    return qvl::STATUS_OK;
}

}  // namespace stereomodesetter

QVL_REGISTER_EXPORT(stereomodesetter::CQTOpenGLStereoModeSetterClass, stereomodesetter::kStereoModeSetterClassId);
