/*
 * Builds image stacks whose metadata is a map passed by the caller. The single-image and stereo
 * calls wrap their images in a collection from this factory's own import and hand it to the
 * from-collection calls. A given map is held by the stack itself, not copied, while CopyStack and
 * CopyConstStack fill a new map so that the copy and its source part ways.
 */
#include "FramePileFactory2.h"

#include "StackMaking.h"

namespace vk {
namespace server {

int CFramePileFactory2::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IFramePileFactory2>(IFramePileFactory2::IID(), this),
                                qvl::QueryPart<IFramePileFactory2>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IFramePileFactory2>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CFramePileFactory2::CreateStackFromCollection(qvl::ICollection* images, qvl::ISimpleMap* metadata, IFramePile** out)
{
    // A null metadata leaves the stack with the empty map from NewStackMap, which comes from the
    // version 1.0 factory's import.
    return StackFromCollection<CFramePile>(images, metadata, out);
}

int CFramePileFactory2::CreateConstStackFromCollection(qvl::ICollection* images, qvl::ISimpleMap* metadata,
                                                       IConstFramePile** out)
{
    return StackFromCollection<CConstFramePile>(images, metadata, out);
}

int CFramePileFactory2::CreateStack(qvl::IImage* image, qvl::ISimpleMap* metadata, IFramePile** out)
{
    return StackOfImages(this, {image}, metadata, out, &CFramePileFactory2::CreateStackFromCollection);
}

int CFramePileFactory2::CreateStereoStack(qvl::IImage* left, qvl::IImage* right, qvl::ISimpleMap* metadata,
                                          IFramePile** out)
{
    return StackOfImages(this, {left, right}, metadata, out, &CFramePileFactory2::CreateStackFromCollection);
}

int CFramePileFactory2::CreateConstStack(qvl::IConstImage* image, qvl::ISimpleMap* metadata, IConstFramePile** out)
{
    return StackOfImages(this, {image}, metadata, out, &CFramePileFactory2::CreateConstStackFromCollection);
}

int CFramePileFactory2::CreateConstStereoStack(qvl::IConstImage* left, qvl::IConstImage* right,
                                               qvl::ISimpleMap* metadata, IConstFramePile** out)
{
    return StackOfImages(this, {left, right}, metadata, out, &CFramePileFactory2::CreateConstStackFromCollection);
}

template <class Source, class Out, class Make>
int CFramePileFactory2::Copy(Source* source, Out** out, Make make)
{
    QVL_CHECK_PRECOND(source != nullptr);
    QVL_CHECK_PRECOND(out != nullptr);
    qvl::Ref<qvl::ICollection> images;
    // ImagesOf takes its collection from the version 1.0 factory, so that factory's
    // CollectionFactory import must be set for copies made here as well.
    const int gathered = ImagesOf(source, images.OutParam());
    if (gathered < 0)
        return gathered;
    // The copy gets a map of its own with the entries the source holds now.
    qvl::Ref<qvl::IObject> object;
    if (qvl::Ref<qvl::IFactory> maps = Maps())
        maps->CreateObject(object.OutParam());
    // SetSubMap is called on an ISimpleMap1 and is given one, hence the queries on both maps.
    qvl::Ref<qvl::ISimpleMap1> map = qvl::QueryRef<qvl::ISimpleMap1>(object.Get());
    qvl::Ref<IMetadataContainer> container = qvl::QueryRef<IMetadataContainer>(source);
    // A source without a metadata container gives a copy with an empty map; without a new map,
    // make receives null and the stack falls back on its own.
    if (container && map) {
        qvl::Ref<qvl::ISimpleMap> held;
        container->GetMetadata(held.OutParam());
        // The entries are written into the new map instead of passing held on, so an entry later
        // set in the source's map does not show in the copy.
        if (qvl::Ref<qvl::ISimpleMap1> entries = qvl::QueryRef<qvl::ISimpleMap1>(held.Get()))
            map->SetSubMap("", entries.Get());
    }
    QVL_FORWARD_FAILURE((this->*make)(images.Get(), map.Get(), out));
    return qvl::STATUS_OK;
}

int CFramePileFactory2::CopyStack(IFramePile* source, IFramePile** out)
{
    return Copy(source, out, &CFramePileFactory2::CreateStackFromCollection);
}

int CFramePileFactory2::CopyConstStack(IConstFramePile* source, IConstFramePile** out)
{
    return Copy(source, out, &CFramePileFactory2::CreateConstStackFromCollection);
}

}  // namespace server
}  // namespace vk
