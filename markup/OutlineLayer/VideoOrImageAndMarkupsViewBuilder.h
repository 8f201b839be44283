// Builds one view for one picture (a video, an image or a stereo image) and
// its markups: the picture first, so that the contour layers lie above it.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <vk/IViewBuilder.h>

#include <vector>

class CVideoOrImageAndMarkupsViewBuilder : public vk::IViewBuilder2,
                                           public qvl::IImportsContainer,
                                           public qvl::Singleton<CVideoOrImageAndMarkupsViewBuilder, vk::IViewBuilder2>,
                                           public qvl::ImportsContainerImpl<CVideoOrImageAndMarkupsViewBuilder>,
                                           public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CVideoOrImageAndMarkupsViewBuilder)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CVideoOrImageAndMarkupsViewBuilder)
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

    // The picture first, then the markups in collection order; false unless
    // the collection is one picture and markups only.
    static bool Order(qvl::ICollection* collection, std::vector<qvl::Ref<vk::IData>>* order);
};
