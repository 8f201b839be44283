// The version 2.0 stack factory: metadata as a map, held by the stack itself.
#pragma once

#include <vk/server/IFramePileFactory.h>

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IPlugin.h>

namespace vk {
namespace server {

// One shared instance with imports of its own, set apart from those of the version 1.0 factory.
// Both factories need theirs: the collections for CreateStack and its kin come from here, while
// the stacks' first maps and the collections for copies come from the version 1.0 factory.
class CFramePileFactory2 : public IFramePileFactory2,
                           public qvl::IImportsContainer,
                           public qvl::ImportsContainerImpl<CFramePileFactory2>,
                           public qvl::Singleton<CFramePileFactory2, IFramePileFactory2>,
                           public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CFramePileFactory2)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CFramePileFactory2)
    int QueryInterface(const char* id, void** out) override;

    // StackOfImages finds this by name through its Factory type, so a factory used with it must
    // offer a static Collections.
    static qvl::Ref<qvl::ICollectionFactory> Collections()
    {
        return GetImport<qvl::ICollectionFactory>("CollectionFactory");
    }
    // Called by Copy for the map that receives the source's entries.
    static qvl::Ref<qvl::IFactory> Maps() { return GetImport<qvl::IFactory>("SimpleMap"); }

    int CreateStereoStack(qvl::IImage* left, qvl::IImage* right, qvl::ISimpleMap* metadata, IFramePile** out) override;
    int CreateStack(qvl::IImage* image, qvl::ISimpleMap* metadata, IFramePile** out) override;
    // metadata may be null; otherwise the stack holds a reference to this very map, and later
    // changes by the caller show in the stack.
    int CreateStackFromCollection(qvl::ICollection* images, qvl::ISimpleMap* metadata, IFramePile** out) override;
    int CreateConstStereoStack(qvl::IConstImage* left, qvl::IConstImage* right, qvl::ISimpleMap* metadata,
                               IConstFramePile** out) override;
    int CreateConstStack(qvl::IConstImage* image, qvl::ISimpleMap* metadata, IConstFramePile** out) override;
    int CreateConstStackFromCollection(qvl::ICollection* images, qvl::ISimpleMap* metadata,
                                       IConstFramePile** out) override;
    int CopyStack(IFramePile* source, IFramePile** out) override;
    int CopyConstStack(IConstFramePile* source, IConstFramePile** out) override;

private:
    template <class Source, class Out, class Make>
    int Copy(Source* source, Out** out, Make make);
};

}  // namespace server
}  // namespace vk
