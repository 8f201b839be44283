// Reads a project object of a project file: its root folder, links and the
// proxies of linked items that no folder holds.
#pragma once

#include "CaseFileFormats.h"
#include "DeserializerBase.h"

class CCaseFileDeserializer : public CDeserializerBase<CCaseFileDeserializer> {
public:
    CASEFILE_DESERIALIZER(CCaseFileDeserializer)
    QVL_CLASS_ID("com.velquor.vk.CCaseFileDeserializer/1.0")
    static constexpr const char* kFormatId = CCaseFileFormats::kProjectFormat;

    int Deserialize(qvl::IDeserializer* reader, qvl::IObject** out) override;
};
