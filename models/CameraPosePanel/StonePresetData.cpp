/*
 * Supplies the display names of the presets and the deep copy of a view's preset list. Cloning the
 * list clones entry by entry, so a copied view can change its presets without touching the first
 * view's. The models themselves are not copied: both lists refer to the same ones.
 */
#include "StonePresetData.h"

#include <qvl/Result.h>

#include <map>

namespace stoneview {

std::string PresetName(int preset)
{
    // Built on the first call and kept. The lookup uses find, so an unknown number adds no entry.
    static const std::map<int, std::string> names = {{ModelInclusionsFast, "Model + Inclusions Fast"},
                                                     {OnlyModel, "Only model"},
                                                     {ModelPreciseInclusions, "Model + Precise Inclusions"},
                                                     {Photorealistic, "Photorealistic"}};
    const auto found = names.find(preset);
    return found != names.end() ? found->second : "Unknown preset";
}

CStonePresetData::CStonePresetData(vk::ITriModel* model, int preset) : m_model(model), m_preset(preset) {}

int CStonePresetData::QueryInterface(const char* id, void** out)
{
    // The class has two interface bases, so the base ids are tied to one of them,
    // IStonePresetData.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IStonePresetData>(IStonePresetData::IID(), this),
                                qvl::QueryPart<IStonePresetData>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IStonePresetData>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::ICloneable>(qvl::ICloneable::IID(), this)});
}

int CStonePresetData::Clone(qvl::IObject** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<IStonePresetData> copy(new CStonePresetData(m_model.Get(), m_preset));
    *out = copy.Detach();
    return 0;
}

int CStonePresetDataVector::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::ICloneable>(qvl::ICloneable::IID(), this),
                                qvl::QueryPart<qvl::ICloneable>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::ICloneable>(qvl::IObjectBase::IID(), this)});
}

int CStonePresetDataVector::Clone(qvl::IObject** out)
{
    // The copy grows in a local Ref, so a failure halfway releases the partial list and leaves out
    // untouched.
    qvl::Ref<CStonePresetDataVector> copy(new CStonePresetDataVector);
    for (const auto& entry : entries) {
        // Entries are held as IStonePresetData, which has no Clone, hence the query to ICloneable
        // and, for the result, back again.
        qvl::Ref<qvl::ICloneable> cloneable = qvl::QueryRef<qvl::ICloneable>(entry.Get());
        QVL_RETURN_EPOINTER_IF_NULL(cloneable.Get());
        qvl::Ref<qvl::IObject> cloned;
        QVL_FORWARD_FAILURE(cloneable->Clone(cloned.OutParam()));
        qvl::Ref<IStonePresetData> data = qvl::QueryRef<IStonePresetData>(cloned.Get());
        QVL_RETURN_EPOINTER_IF_NULL(data.Get());
        copy->entries.push_back(data);
    }
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = qvl::Ref<qvl::ICloneable>(copy.Get()).Detach();
    return 0;
}

}  // namespace stoneview
