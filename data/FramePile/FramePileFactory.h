// The version 1.0 stack factory: metadata as a recorded-hardware record. Its
// imports serve the version 2.0 factory too.
#pragma once

#include <vk/server/IFramePileFactory.h>

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IPlugin.h>

namespace vk {
namespace server {

// One shared instance, obtained through GetInstance, whose imports are read through static calls.
// The class is also its own imports container: CollectionFactory and SimpleMap are set on it by
// name, and the helpers declared in StackMaking.h reach them without an instance pointer.
class CFramePileFactory : public IFramePileFactory,
                          public qvl::IImportsContainer,
                          public qvl::ImportsContainerImpl<CFramePileFactory>,
                          public qvl::Singleton<CFramePileFactory, IFramePileFactory>,
                          public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CFramePileFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CFramePileFactory)
    int QueryInterface(const char* id, void** out) override;

    // The version 2.0 factory's copy calls gather their images through this import too, by way of
    // NewCollection. CollectionOf fails if it is null.
    static qvl::Ref<qvl::ICollectionFactory> Collections()
    {
        return GetImport<qvl::ICollectionFactory>("CollectionFactory");
    }
    // Gives the first map of stacks from both factories. When it is null, NewStackMap returns null
    // and a stack made without metadata has no map.
    static qvl::Ref<qvl::IFactory> Maps() { return GetImport<qvl::IFactory>("SimpleMap"); }

    int CreateStereoStack(qvl::IImage* left, qvl::IImage* right, const RecordedHardwareAttributes* attributes,
                          IFramePile** out) override;
    int CreateStack(qvl::IImage* image, const RecordedHardwareAttributes* attributes, IFramePile** out) override;
    int CreateStackFromCollection(qvl::ICollection* images, const RecordedHardwareAttributes* attributes,
                                  IFramePile** out) override;
    int CreateConstStereoStack(qvl::IConstImage* left, qvl::IConstImage* right,
                               const RecordedHardwareAttributes* attributes, IConstFramePile** out) override;
    int CreateConstStack(qvl::IConstImage* image, const RecordedHardwareAttributes* attributes,
                         IConstFramePile** out) override;
    int CreateConstStackFromCollection(qvl::ICollection* images, const RecordedHardwareAttributes* attributes,
                                       IConstFramePile** out) override;
    int CopyStack(IFramePile* source, IFramePile** out) override;
    int CopyConstStack(IConstFramePile* source, IConstFramePile** out) override;

private:
    // Defined in FramePileFactory.cpp, next to its two uses; a use from another source file would
    // find no definition to instantiate.
    template <class Source, class Out, class Make>
    int Copy(Source* source, Out** out, Make make);
};

}  // namespace server
}  // namespace vk
