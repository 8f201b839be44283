// Opens one movie and the 3D models of the same stone together in one view,
// the movie first, so that the view's linker joins them in one 3D space.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Logger.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IData.h>
#include <vk/IViewBuilder.h>

#include <vector>

namespace clipmodelbind {

class CVideoAnd3DViewBuilder : public vk::IViewBuilder2,
                               public qvl::IImportsContainer,
                               public qvl::Singleton<CVideoAnd3DViewBuilder, vk::IViewBuilder2>,
                               public qvl::ImportsContainerImpl<CVideoAnd3DViewBuilder>,
                               public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CVideoAnd3DViewBuilder)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CVideoAnd3DViewBuilder)
    QVL_CLASS_ID("com.velquor.vk.CVideoAnd3DViewBuilder/1.0")
    int QueryInterface(const char* id, void** out) override;

    int CanBuildViewForData(vk::IData* data, bool* out) override;
    int BuildViewForData(vk::IData*, vk::ICommandLineParameters*, vk::IDataView*) override
    {
        return qvl::STATUS_NOT_SUPPORTED;
    }
    int IsDefaultBuilder(bool* out) override;
    int CanBuildViewForDataCollection(qvl::ICollection* collection, bool* out) override;
    int BuildViewForDataCollection(qvl::ICollection* collection, vk::ICommandLineParameters* options,
                                   vk::IDataView* view) override;

    // The movie, then the 3D models in collection order; false unless the
    // collection is exactly one movie and 3D models.
    static bool CollectMovieAndModels(qvl::ICollection* collection, std::vector<qvl::Ref<vk::IData>>* order);
};

}  // namespace clipmodelbind
