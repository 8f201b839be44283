// The plug-in's one maker of model items from graphs that callers built.
#pragma once

#include <vk/ITriModel.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/Singleton.h>

namespace vk {

class CTriModelFactory : public ITriModelFactory,
                         public qvl::Singleton<CTriModelFactory, ITriModelFactory>,
                         public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTriModelFactory)
    QVL_CLASS_ID("com.velquor.vk.CTriModelFactory/1.0")
    int QueryInterface(const char* id, void** out) override;

    int Create(osg::Node* node, const char* name, ITriModel** out) override;
};

}  // namespace vk
