// The stone view presets, and what a data view remembers of them: for every
// stone model it shows, the preset the operator chose, in a cloneable list
// kept in the view's user data so that it travels with a copied view.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IString.h>
#include <vk/ITriModel.h>

#include <string>
#include <vector>

namespace stoneview {

enum Preset : int {
    ModelInclusionsFast = 0,
    OnlyModel = 1,
    ModelPreciseInclusions = 2,
    Photorealistic = 3,
};

// The display text of a preset; "Unknown preset" outside 0 to 3.
std::string PresetName(int preset);

struct IStonePresetData : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IStonePresetData/1.0")
    virtual void SetPreset(int preset) = 0;
    // The entry's own model; the caller gets a reference of its own.
    virtual qvl::Ref<vk::ITriModel> GetModel() = 0;
    virtual int GetPreset() = 0;

protected:
    ~IStonePresetData() = default;
};

// One model and its preset. The entry keeps its model alive while it lives;
// the plug-in drops the entries of models that left the view.
class CStonePresetData : public IStonePresetData, public qvl::ICloneable, public qvl::ObjectImpl {
public:
    CStonePresetData(vk::ITriModel* model, int preset);

    QVL_IMPLEMENT_OBJECT(CStonePresetData)
    int QueryInterface(const char* id, void** out) override;

    void SetPreset(int preset) override { m_preset = preset; }
    qvl::Ref<vk::ITriModel> GetModel() override { return m_model; }
    int GetPreset() override { return m_preset; }
    int Clone(qvl::IObject** out) override;

private:
    qvl::Ref<vk::ITriModel> m_model;
    int m_preset;
};

// The presets of one view, one entry per model in order of first storing.
class CStonePresetDataVector : public qvl::ICloneable, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CStonePresetDataVector)
    int QueryInterface(const char* id, void** out) override;
    int Clone(qvl::IObject** out) override;

    std::vector<qvl::Ref<IStonePresetData>> entries;
};

}  // namespace stoneview
