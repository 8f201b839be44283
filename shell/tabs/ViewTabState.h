// Which layout a tab uses, which of its views is active and which layers of
// which view are selected. A plain value object written to JSON.
#pragma once

#include <vk/client/IViewStates.h>

#include <qvl/helpers/Singleton.h>
#include <qvl/ObjectImpl.h>

#include <vector>

// The setters store what they are given without a range check, so a consumer has to test the
// values against its own views and layouts.
class CViewTabState : public vk::IViewTabState1, public qvl::ISerializable, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CViewTabState)
    int QueryInterface(const char* id, void** out) override;

    // qvl::ICloneable
    int Clone(qvl::IObject** out) override;
    // vk::IViewTabState
    int Load(qvl::IDeserializer* reader) override;
    int SetViewLayoutType(int type) override;
    int GetViewLayoutType(int* out) override;
    int SetActiveViewIndex(int index) override;
    int GetActiveViewIndex(int* out) override;
    int SetSelectedLayer(int viewIndex, int layerIndex) override;
    int GetSelectedLayer(int* viewIndex, int* layerIndex) override;
    // vk::IViewTabState1
    int SetSelectedLayers(int viewIndex, qvl::ICollection* indexes) override;
    int GetSelectedLayers(int* viewIndex, qvl::ICollection** out) override;
    // qvl::ISerializable
    int GetFormatId(qvl::IString** out) override;
    int Serialize(qvl::ISerializer* writer) override;

private:
    // There is a single index only when exactly one layer is selected: {4} gives 4, while {} and
    // {1, 4} both give -1.
    int SelectedLayer() const { return m_selectedLayers.size() == 1 ? m_selectedLayers.front() : -1; }

    // CViewTab::IsValidLayoutType holds the rule for which types a tab offers.
    int m_viewLayoutType = 1;
    int m_activeViewIndex = -1;
    int m_selectedLayerViewIndex = -1;
    // Layer indexes within the view at m_selectedLayerViewIndex, in the order given; the setters
    // change both together.
    std::vector<int> m_selectedLayers;
};

// Holds no data of its own, so one shared instance can serve repeated loads; each Deserialize call
// creates a fresh state.
class CViewTabStateFactory : public qvl::IDeserializable,
                             public qvl::Singleton<CViewTabStateFactory, qvl::IDeserializable>,
                             public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CViewTabStateFactory)
    int QueryInterface(const char* id, void** out) override;
    int GetFormatId(qvl::IString** out) override;
    int Deserialize(qvl::IDeserializer* reader, qvl::IObject** out) override;
};
