// Opens MME files as 3D model items: one wireframe geometry per stone
// polyhedron and per polyhedral inclusion component, made into a model by
// the model factory that it imports.
#pragma once

#include "MMEReader.h"

#include <vk/IData.h>
#include <vk/ILoaders.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/Singleton.h>

#include <osg/Group>

#include <string>

namespace vk {

class CPolyIntake : public IDataLoader2,
                    public qvl::IImportsContainer,
                    public qvl::ImportsContainerImpl<CPolyIntake>,
                    public qvl::Singleton<CPolyIntake, IDataLoader2>,
                    public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CPolyIntake)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CPolyIntake)
    QVL_CLASS_ID("com.velquor.vk.CPolyIntake/1.0")
    int QueryInterface(const char* id, void** out) override;

    int LoadData(const char* path, IData** out) override;

    // The scene of an MME file; null when the file cannot be read.
    static osg::ref_ptr<osg::Group> ReadScene(const char* path);
};

}  // namespace vk
