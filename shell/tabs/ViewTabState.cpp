/*
 * Keeps a tab's layout type, active view index and selected layers, and turns them into named
 * serializer fields and back. Serialize and Load mirror each other, with the same names in the
 * same order, and Clone makes its copy through that serialized form. The single selected layer
 * index is worked out from the list of layers, so the list is the one thing to keep current. The
 * factory creates a default state, lets Load fill it and answers to the same format id as the
 * state.
 */
#include "ViewTabState.h"

#include "core/ShellImports.h"
#include "core/StateSupport.h"

#include <qvl/interfaces/IVariant.h>

// The class has several interface bases, so IObject and IObjectBase are both answered through
// IViewTabState1. Each query for them then yields one address per object, which viewtabs::Identity
// relies on.
int CViewTabState::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IViewTabState1>(vk::IViewTabState1::IID(), this),
                                qvl::QueryPart<vk::IViewTabState1>(vk::IViewTabState::IID(), this),
                                qvl::QueryPart<vk::IViewTabState1>(qvl::ICloneable::IID(), this),
                                qvl::QueryPart<vk::IViewTabState1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IViewTabState1>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::ISerializable>(qvl::ISerializable::IID(), this)});
}

// A field that Serialize or Load leaves out is lost in the copy, so extend both together. The id
// asked for and the cast below must name the same interface, because the pointer passes through
// void.
int CViewTabState::Clone(qvl::IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    void* copy = nullptr;
    QVL_FORWARD_FAILURE(
        statesupport::CloneThroughSerializer(static_cast<vk::IViewTabState1*>(this), vk::IViewTabState::IID(), &copy));
    *out = static_cast<vk::IViewTabState*>(copy);
    return qvl::STATUS_OK;
}

// Members are assigned as they are read, so a failure midway leaves this object partly loaded;
// Deserialize then drops it.
int CViewTabState::Load(qvl::IDeserializer* reader)
{
    QVL_RETURN_EPOINTER_IF_NULL(reader);
    int layout = 0;
    QVL_FORWARD_FAILURE(reader->ReadInt("viewLayoutType", &layout));
    m_viewLayoutType = layout;
    QVL_FORWARD_FAILURE(reader->ReadInt("activeViewIndex", &m_activeViewIndex));
    QVL_FORWARD_FAILURE(reader->ReadInt("selectedLayerViewIndex", &m_selectedLayerViewIndex));
    int selectedLayer = -1;
    QVL_FORWARD_FAILURE(reader->ReadInt("selectedLayerIndex", &selectedLayer));
    m_selectedLayers.clear();
    int count = 0;
    // Failing to open the list is no error, unlike a failed read above: the list stays empty and
    // the single index may fill it. Once the array is open, a failing element ends the load.
    if (reader->BeginArray("selectedLayersIndexes", &count) >= 0) {
        for (int i = 0; i < count; ++i) {
            int index = 0;
            QVL_FORWARD_FAILURE(reader->ReadIntElement(&index));
            m_selectedLayers.push_back(index);
        }
        QVL_FORWARD_FAILURE(reader->EndArray());
    }
    // Documents written before the list existed carry only the single index.
    if (m_selectedLayers.empty() && selectedLayer > 0)
        m_selectedLayers.push_back(selectedLayer);
    return qvl::STATUS_OK;
}

int CViewTabState::SetViewLayoutType(int type)
{
    m_viewLayoutType = type;
    return qvl::STATUS_OK;
}

int CViewTabState::GetViewLayoutType(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_viewLayoutType;
    return qvl::STATUS_OK;
}

int CViewTabState::SetActiveViewIndex(int index)
{
    m_activeViewIndex = index;
    return qvl::STATUS_OK;
}

int CViewTabState::GetActiveViewIndex(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_activeViewIndex;
    return qvl::STATUS_OK;
}

int CViewTabState::SetSelectedLayer(int viewIndex, int layerIndex)
{
    m_selectedLayerViewIndex = viewIndex;
    // Replaces the whole list: after SetSelectedLayer(2, 5), GetSelectedLayers reports view 2 and
    // a collection with the one entry 5.
    m_selectedLayers.assign(1, layerIndex);
    return qvl::STATUS_OK;
}

int CViewTabState::GetSelectedLayer(int* viewIndex, int* layerIndex)
{
    QVL_CHECK_PRECOND(viewIndex != nullptr && layerIndex != nullptr);
    *viewIndex = m_selectedLayerViewIndex;
    *layerIndex = SelectedLayer();
    return qvl::STATUS_OK;
}

// A null collection means no selected layers; the view index is stored all the same.
int CViewTabState::SetSelectedLayers(int viewIndex, qvl::ICollection* indexes)
{
    m_selectedLayerViewIndex = viewIndex;
    m_selectedLayers.clear();
    if (indexes == nullptr)
        return qvl::STATUS_OK;
    // Indexes are gathered aside and moved in after the last one converts, so an item that is no
    // variant or yields no integer leaves the list empty, not half filled.
    std::vector<int> read;
    const int count = indexes->GetCount();
    for (int i = 0; i < count; ++i) {
        qvl::Ref<qvl::IObject> item;
        indexes->GetItem(i, item.OutParam());
        qvl::Ref<qvl::IVariant> variant = qvl::QueryRef<qvl::IVariant>(item.Get());
        QVL_RETURN_EPOINTER_IF_NULL(variant);
        int index = 0;
        QVL_FORWARD_FAILURE(variant->GetInt(&index));
        read.push_back(index);
    }
    m_selectedLayers = std::move(read);
    return qvl::STATUS_OK;
}

// Builds a new collection on each call, so a caller that changes it does not alter this state. The
// caller takes over the reference that Detach gives up.
int CViewTabState::GetSelectedLayers(int* viewIndex, qvl::ICollection** out)
{
    QVL_CHECK_PRECOND(viewIndex != nullptr && out != nullptr);
    *viewIndex = m_selectedLayerViewIndex;
    qvl::Ref<qvl::ICollectionFactory> collections = shellcore::Import<qvl::ICollectionFactory>("Collection");
    QVL_RETURN_EPOINTER_IF_NULL(collections);
    qvl::Ref<qvl::ICollection> list;
    QVL_FORWARD_FAILURE(collections->CreateCollection(list.OutParam()));
    QVL_RETURN_EPOINTER_IF_NULL(list);
    qvl::Ref<qvl::IVariantFactory> variants = shellcore::Import<qvl::IVariantFactory>("VariantFactory");
    for (int index : m_selectedLayers) {
        qvl::Ref<qvl::IVariant> value = variants ? variants->CreateInt(index) : qvl::Ref<qvl::IVariant>();
        list->Add(value.Get());
    }
    *out = list.Detach();
    return qvl::STATUS_OK;
}

int CViewTabState::GetFormatId(qvl::IString** out) { return statesupport::MakeFormatId(vk::kViewTabStateSerId, out); }

int CViewTabState::Serialize(qvl::ISerializer* writer)
{
    QVL_RETURN_EPOINTER_IF_NULL(writer);
    QVL_FORWARD_FAILURE(writer->WriteInt("viewLayoutType", m_viewLayoutType));
    QVL_FORWARD_FAILURE(writer->WriteInt("activeViewIndex", m_activeViewIndex));
    QVL_FORWARD_FAILURE(writer->WriteInt("selectedLayerViewIndex", m_selectedLayerViewIndex));
    // With layers 2 and 5 selected this writes -1 and only the array keeps them; with layer 3
    // alone, both hold 3.
    QVL_FORWARD_FAILURE(writer->WriteInt("selectedLayerIndex", SelectedLayer()));
    QVL_FORWARD_FAILURE(writer->BeginArray("selectedLayersIndexes"));
    for (int index : m_selectedLayers)
        QVL_FORWARD_FAILURE(writer->WriteIntElement(index));
    QVL_FORWARD_FAILURE(writer->EndArray());
    return qvl::STATUS_OK;
}

int CViewTabStateFactory::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IDeserializable>(qvl::IDeserializable::IID(), this),
                                qvl::QueryPart<qvl::IDeserializable>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IDeserializable>(qvl::IObjectBase::IID(), this)});
}

int CViewTabStateFactory::GetFormatId(qvl::IString** out)
{
    return statesupport::MakeFormatId(vk::kViewTabStateSerId, out);
}

int CViewTabStateFactory::Deserialize(qvl::IDeserializer* reader, qvl::IObject** out)
{
    QVL_CHECK_PRECOND(reader != nullptr && out != nullptr);
    // This reference owns the state while it loads, so a failed Load releases it and leaves the
    // output pointer unwritten.
    qvl::Ref<CViewTabState> state(new CViewTabState());
    QVL_FORWARD_FAILURE(state->Load(reader));
    *out = qvl::Ref<qvl::IObject>(static_cast<vk::IViewTabState1*>(state.Get())).Detach();
    return qvl::STATUS_OK;
}
