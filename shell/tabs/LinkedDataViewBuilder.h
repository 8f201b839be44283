// The default view builder while complex view builders are in use: opens a
// data item together with everything a project links to it in one view.
#pragma once

#include <vk/IViewBuilder.h>

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/ILogger.h>

class CLinkedDataViewBuilder : public vk::IViewBuilder2,
                               public qvl::IImportsContainer,
                               public qvl::Singleton<CLinkedDataViewBuilder, vk::IViewBuilder2>,
                               public qvl::ImportsContainerImpl<CLinkedDataViewBuilder>,
                               public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CLinkedDataViewBuilder)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CLinkedDataViewBuilder)
    QVL_CLASS_ID("com.velquor.vk.CLinkedDataViewBuilder/1.0")
    int QueryInterface(const char* id, void** out) override;

    int CanBuildViewForData(vk::IData* data, bool* out) override;
    int BuildViewForData(vk::IData* data, vk::ICommandLineParameters* options, vk::IDataView* view) override;
    int IsDefaultBuilder(bool* out) override;
    int CanBuildViewForDataCollection(qvl::ICollection* collection, bool* out) override;
    int BuildViewForDataCollection(qvl::ICollection* collection, vk::ICommandLineParameters* options,
                                   vk::IDataView* view) override;

private:
    // The data item and everything linked to it, items before it in a link
    // in front, items after it behind, each item once.
    int CollectLinked(vk::IData* data, qvl::ICollection* links, qvl::Ref<qvl::ICollection2>* out);
};
