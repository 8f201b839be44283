// Builders that fill a data view for a data item or for a collection of
// data items (contracts "com.velquor.vk.ViewBuilderContract/1.0" and "/1.1").
#pragma once

#include <qvl/interfaces/ICollection.h>

namespace vk {

struct IData;
struct IDataView;
struct ICommandLineParameters;

struct IViewBuilder : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IViewBuilder/1.0")
    virtual int CanBuildViewForData(IData* data, bool* out) = 0;
    virtual int BuildViewForData(IData* data, ICommandLineParameters* options, IDataView* view) = 0;

protected:
    ~IViewBuilder() = default;
};

struct IViewBuilder2 : IViewBuilder {
    QVL_INTERFACE_ID("com.velquor.vk.IViewBuilder/1.1")
    virtual int IsDefaultBuilder(bool* out) = 0;
    virtual int CanBuildViewForDataCollection(qvl::ICollection* collection, bool* out) = 0;
    virtual int BuildViewForDataCollection(qvl::ICollection* collection, ICommandLineParameters* options,
                                           IDataView* view) = 0;

protected:
    ~IViewBuilder2() = default;
};

}  // namespace vk
