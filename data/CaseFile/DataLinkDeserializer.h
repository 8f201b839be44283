// Reads a link object of a project file; makes the item lists of all links.
#pragma once

#include "CaseFileFormats.h"
#include "DeserializerBase.h"

class CDataLinkDeserializer : public CDeserializerBase<CDataLinkDeserializer> {
public:
    CASEFILE_DESERIALIZER(CDataLinkDeserializer)
    QVL_CLASS_ID("com.velquor.vk.CDataLinkDeserializer/1.0")
    static constexpr const char* kFormatId = CCaseFileFormats::kLinkFormat;

    int Deserialize(qvl::IDeserializer* reader, qvl::IObject** out) override;

    // A new empty collection from the "CollectionFactory" import, or null.
    static qvl::Ref<qvl::ICollection2> NewCollection();
};
