/*
 * Saves the display record as text and builds it back. Serialize and Load name the same entries in
 * the same order, so a change to one needs the matching change in the other. The factory's
 * Deserialize creates an empty record, lets Load fill it and hands it out only when Load succeeds.
 * Records and factory get their format identifier from one place, MakeFormatId, which depends on
 * the factory's "StringFactory" import.
 */
#include "OSGRendererState.h"

namespace {
// The source the record's check lines name, as their readers know it.
const char* const kFile = "COSGRendererState";
}  // namespace

int COSGRendererState::QueryInterface(const char* id, void** out)
{
    using vk::I3DRendererState;
    // The class has two interface bases, so each entry names the base whose pointer goes out. Both
    // general object ids are answered through I3DRendererState, which gives one pointer for
    // either.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<I3DRendererState>(kClassId, this),
                                qvl::QueryPart<I3DRendererState>(I3DRendererState::IID(), this),
                                qvl::QueryPart<I3DRendererState>(qvl::IObject::IID(), this),
                                qvl::QueryPart<I3DRendererState>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::ISerializable>(qvl::ISerializable::IID(), this)});
}

int COSGRendererState::SetLightingEnabled(bool enabled)
{
    LightingEnabled = enabled;
    return qvl::STATUS_OK;
}

int COSGRendererState::GetFormatId(qvl::IString** out) { return COSGRendererStateFactory::MakeFormatId(out); }

// The two collections are sorted containers, so equal records write their elements in the same
// order.
int COSGRendererState::Serialize(qvl::ISerializer* out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, __LINE__);
    QVL_FORWARD_FAILURE_AT(out->BeginArray("invisibleNodesIDs"), kFile, __LINE__);
    // Ids above 2147483647 go out as negative numbers: 3000000000 becomes -1294967296, and Load's
    // cast back to unsigned restores it.
    for (uint32_t id : invisibleNodesIDs)
        QVL_FORWARD_FAILURE_AT(out->WriteIntElement(static_cast<int32_t>(id)), kFile, __LINE__);
    QVL_FORWARD_FAILURE_AT(out->EndArray(), kFile, __LINE__);
    out->WriteInt("RenderMode", RenderMode);
    out->WriteBool("AxisDisplay", AxisDisplay);
    QVL_FORWARD_FAILURE_AT(out->BeginArray("RenderModeOptions"), kFile, __LINE__);
    // The map is flattened to key, value, key, value: entries 1→4 and 2→0 become 1, 4, 2, 0. Load
    // sees a count of 4 and reads two pairs.
    for (const auto& entry : RenderModeOptions) {
        QVL_FORWARD_FAILURE_AT(out->WriteIntElement(entry.first), kFile, __LINE__);
        QVL_FORWARD_FAILURE_AT(out->WriteIntElement(entry.second), kFile, __LINE__);
    }
    QVL_FORWARD_FAILURE_AT(out->EndArray(), kFile, __LINE__);
    out->WriteBool("LightingEnabled", LightingEnabled);
    return qvl::STATUS_OK;
}

int COSGRendererState::Load(qvl::IDeserializer* in)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(in, kFile, __LINE__);
    // Emptied first, so that loading into a used record replaces its contents instead of merging
    // with them.
    invisibleNodesIDs.clear();
    RenderModeOptions.clear();
    int count = 0;
    QVL_FORWARD_FAILURE_AT(in->BeginArray("invisibleNodesIDs", &count), kFile, __LINE__);
    for (int i = 0; i < count; ++i) {
        int32_t id = 0;
        QVL_FORWARD_FAILURE_AT(in->ReadIntElement(&id), kFile, __LINE__);
        invisibleNodesIDs.insert(static_cast<uint32_t>(id));
    }
    in->EndArray();
    QVL_FORWARD_FAILURE_AT(in->ReadInt("RenderMode", &RenderMode), kFile, __LINE__);
    QVL_FORWARD_FAILURE_AT(in->ReadBool("AxisDisplay", &AxisDisplay), kFile, __LINE__);
    QVL_FORWARD_FAILURE_AT(in->BeginArray("RenderModeOptions", &count), kFile, __LINE__);
    // An odd last element has no partner and is left unread.
    for (int i = 0; i < count / 2; ++i) {
        int32_t mode = 0;
        int32_t value = 0;
        QVL_FORWARD_FAILURE_AT(in->ReadIntElement(&mode), kFile, __LINE__);
        QVL_FORWARD_FAILURE_AT(in->ReadIntElement(&value), kFile, __LINE__);
        RenderModeOptions[mode] = value;
    }
    in->EndArray();
    // Older records have no lighting flag: lighting stays off.
    bool lighting = false;
    // Unlike the reads above, a failure here does not fail the load; the field is assigned only
    // after a successful read.
    if (in->ReadBool("LightingEnabled", &lighting) >= 0)
        LightingEnabled = lighting;
    return qvl::STATUS_OK;
}

int COSGRendererStateFactory::QueryInterface(const char* id, void** out)
{
    // IObjectBase is answered through IDeserializable but IObject through IImportsContainer, so
    // the two pointers need not be equal.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IDeserializable>(qvl::IDeserializable::IID(), this),
                                qvl::QueryPart<qvl::IDeserializable>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IObject::IID(), this)});
}

// Static, so that a record can ask without holding a factory. Until the import is set, the call
// ends with the null-pointer status.
int COSGRendererStateFactory::MakeFormatId(qvl::IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, __LINE__);
    qvl::Ref<qvl::IStringFactory> strings = GetImport<qvl::IStringFactory>("StringFactory");
    QVL_RETURN_EPOINTER_IF_NULL_AT(strings, kFile, __LINE__);
    return strings->CreateString(COSGRendererState::kClassId, out);
}

int COSGRendererStateFactory::GetFormatId(qvl::IString** out) { return MakeFormatId(out); }

int COSGRendererStateFactory::Deserialize(qvl::IDeserializer* in, qvl::IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(in, kFile, __LINE__);
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kFile, __LINE__);
    // The reference owns the record until Detach passes it to the caller. On a failed load it
    // drops the half-filled record, and the caller's pointer stays untouched.
    qvl::Ref<COSGRendererState> state(new COSGRendererState());
    // Load has printed the line of the read that failed.
    const int loaded = state->Load(in);
    if (loaded < 0)
        return loaded;
    *out = static_cast<vk::I3DRendererState*>(state.Detach());
    return qvl::STATUS_OK;
}
