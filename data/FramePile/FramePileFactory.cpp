/*
 * Builds image stacks whose metadata comes from a recorded-hardware record. The single-image and
 * stereo calls put their images in a collection and go on to the from-collection calls, which turn
 * the record into a map and build the stack. The copy calls gather the source's images into a new
 * collection and take the same path. NewStackMap and NewCollection draw on this factory's imports,
 * so these must be set before stacks are made, also for the version 2.0 factory.
 */
#include "FramePileFactory.h"

#include "StackMaking.h"

#include <FramePile/HardwareAttributesMap.h>

namespace vk {
namespace server {

// Null when the SimpleMap import is absent or its object does not answer ISimpleMap; callers must
// allow for that.
qvl::Ref<qvl::ISimpleMap> NewStackMap()
{
    qvl::Ref<qvl::IFactory> maps = CFramePileFactory::Maps();
    qvl::Ref<qvl::IObject> object;
    if (maps)
        maps->CreateObject(object.OutParam());
    return qvl::QueryRef<qvl::ISimpleMap>(object.Get());
}

int NewCollection(qvl::ICollection** out) { return CollectionOf(CFramePileFactory::Collections().Get(), {}, out); }

// out is written only after the last item is in; on an earlier failure the Ref releases the
// half-filled collection.
int CollectionOf(qvl::ICollectionFactory* factory, std::initializer_list<qvl::IObject*> items, qvl::ICollection** out)
{
    QVL_RETURN_FAIL_IF_NULL(factory);
    qvl::Ref<qvl::ICollection> collection;
    QVL_FORWARD_FAILURE(factory->CreateCollection(collection.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(collection.Get());
    // Null images are added as well: the stack refuses them.
    for (qvl::IObject* item : items)
        QVL_FORWARD_FAILURE(collection->Add(item));
    *out = collection.Detach();
    return qvl::STATUS_OK;
}

namespace {

// The record as a new map; a null record leaves it empty.
qvl::Ref<qvl::ISimpleMap> MapOf(const RecordedHardwareAttributes* attributes)
{
    qvl::Ref<qvl::ISimpleMap> map = NewStackMap();
    if (map)
        RecordedHardwareAttributesToMap(attributes, map.Get());
    return map;
}

}  // namespace

int CFramePileFactory::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IFramePileFactory>(IFramePileFactory::IID(), this),
                                qvl::QueryPart<IFramePileFactory>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IFramePileFactory>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CFramePileFactory::CreateStackFromCollection(qvl::ICollection* images, const RecordedHardwareAttributes* attributes,
                                                 IFramePile** out)
{
    // The map from MapOf lives until the end of this statement; the stack takes its own reference
    // in SetMetadata before that.
    return StackFromCollection<CFramePile>(images, MapOf(attributes).Get(), out);
}

int CFramePileFactory::CreateConstStackFromCollection(qvl::ICollection* images,
                                                      const RecordedHardwareAttributes* attributes,
                                                      IConstFramePile** out)
{
    return StackFromCollection<CConstFramePile>(images, MapOf(attributes).Get(), out);
}

int CFramePileFactory::CreateStack(qvl::IImage* image, const RecordedHardwareAttributes* attributes, IFramePile** out)
{
    return StackOfImages(this, {image}, attributes, out, &CFramePileFactory::CreateStackFromCollection);
}

// The order in the list is the stack's order: left becomes index 0 and right index 1, as
// GetStereoPair reads them.
int CFramePileFactory::CreateStereoStack(qvl::IImage* left, qvl::IImage* right,
                                         const RecordedHardwareAttributes* attributes, IFramePile** out)
{
    return StackOfImages(this, {left, right}, attributes, out, &CFramePileFactory::CreateStackFromCollection);
}

int CFramePileFactory::CreateConstStack(qvl::IConstImage* image, const RecordedHardwareAttributes* attributes,
                                        IConstFramePile** out)
{
    return StackOfImages(this, {image}, attributes, out, &CFramePileFactory::CreateConstStackFromCollection);
}

int CFramePileFactory::CreateConstStereoStack(qvl::IConstImage* left, qvl::IConstImage* right,
                                              const RecordedHardwareAttributes* attributes, IConstFramePile** out)
{
    return StackOfImages(this, {left, right}, attributes, out, &CFramePileFactory::CreateConstStackFromCollection);
}

template <class Source, class Out, class Make>
int CFramePileFactory::Copy(Source* source, Out** out, Make make)
{
    QVL_CHECK_PRECOND(source != nullptr);
    QVL_CHECK_PRECOND(out != nullptr);
    qvl::Ref<qvl::ICollection> images;
    const int gathered = ImagesOf(source, images.OutParam());
    // Returned without the forward macro, because the step that failed has already logged its
    // line.
    if (gathered < 0)
        return gathered;
    RecordedHardwareAttributes attributes;
    // CFramePile and CConstFramePile answer STATUS_NOT_SUPPORTED here, so a copy of one starts
    // with an empty map; a source that does give a record has it written into the copy's map.
    const bool recorded = source->GetRecordedHardwareAttributes(&attributes) >= 0;
    QVL_FORWARD_FAILURE((this->*make)(images.Get(), recorded ? &attributes : nullptr, out));
    return qvl::STATUS_OK;
}

int CFramePileFactory::CopyStack(IFramePile* source, IFramePile** out)
{
    return Copy(source, out, &CFramePileFactory::CreateStackFromCollection);
}

int CFramePileFactory::CopyConstStack(IConstFramePile* source, IConstFramePile** out)
{
    return Copy(source, out, &CFramePileFactory::CreateConstStackFromCollection);
}

}  // namespace server
}  // namespace vk
