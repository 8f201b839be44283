// Reads a data proxy of a project file and opens its data item.
#pragma once

#include "CaseFileFormats.h"
#include "DeserializerBase.h"

#include <vk/IData.h>
#include <vk/ILoaders.h>

class CDataProxyDeserializer : public CDeserializerBase<CDataProxyDeserializer> {
public:
    CASEFILE_DESERIALIZER(CDataProxyDeserializer)
    QVL_CLASS_ID("com.velquor.vk.CDataProxyDeserializer/1.0")
    static constexpr const char* kFormatId = CCaseFileFormats::kProxyFormat;

    int Deserialize(qvl::IDeserializer* reader, qvl::IObject** out) override;

    static qvl::Ref<vk::IIntakeHub4> IntakeHub() { return GetImport<vk::IIntakeHub4>("IntakeHub"); }
};
