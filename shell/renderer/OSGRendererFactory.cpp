/*
 * Creates OpenSceneGraph renderers on request and reports their class id and display name as
 * strings. CreateObject uses none of the factory's imports, whereas both string getters go through
 * MakeText, which looks up the "StringFactory" import on each call and returns an error while it
 * is absent. Failures come back as status codes, not exceptions, for a null argument, a missing
 * import or a failed allocation.
 */
#include "OSGRendererFactory.h"

#include "OSGRenderer.h"

#include <new>

namespace {
// The factory's check lines name the renderer's source, as their readers know it.
const char* const kFile = "COSGRenderer";
}  // namespace

// The ids of IFactory, IObject and IObjectBase all resolve through I3DRendererFactory1, so a query
// for the base object yields the same pointer each time.
int COSGRendererFactory::QueryInterface(const char* id, void** out)
{
    using vk::I3DRendererFactory1;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<I3DRendererFactory1>(I3DRendererFactory1::IID(), this),
                                qvl::QueryPart<I3DRendererFactory1>(vk::I3DRendererFactory::IID(), this),
                                qvl::QueryPart<I3DRendererFactory1>(qvl::IFactory::IID(), this),
                                qvl::QueryPart<I3DRendererFactory1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<I3DRendererFactory1>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IQVLPlugin>(qvl::IQVLPlugin::IID(), this),
                                qvl::QueryPart<qvl::IQVLPlugin>(qvl::IConstQVLPlugin::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int COSGRendererFactory::CreateObject(qvl::IObject** out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    auto* renderer = new (std::nothrow) COSGRenderer();
    if (renderer == nullptr)
        return qvl::STATUS_OUT_OF_MEMORY;
    // Detach gives the reference up without releasing it, so the caller owns the new renderer. The
    // cast names one interface as the path to IObject, because the renderer implements several.
    qvl::Ref<vk::IFastGenericOSGRenderer1> held(renderer);
    *out = static_cast<vk::IFastGenericOSGRenderer*>(held.Detach());
    return qvl::STATUS_OK;
}

// The model is tested for null only; its type plays no part in the answer.
int COSGRendererFactory::CanCreate(qvl::IObject* model, bool* out)
{
    QVL_CHECK_PRECOND_AT(model != nullptr && out != nullptr, kFile, __LINE__);
    *out = true;
    return qvl::STATUS_OK;
}

int COSGRendererFactory::MakeText(const char* text, qvl::IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, __LINE__);
    qvl::Ref<qvl::IStringFactory> strings = GetImport<qvl::IStringFactory>("StringFactory");
    QVL_RETURN_EPOINTER_IF_NULL_AT(strings, kFile, __LINE__);
    return strings->CreateString(text, out);
}

int COSGRendererFactory::GetClassId(qvl::IString** out) { return MakeText(COSGRenderer::kClassId, out); }
int COSGRendererFactory::GetName(qvl::IString** out) { return MakeText(COSGRenderer::kName, out); }
