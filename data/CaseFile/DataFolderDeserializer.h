// Reads a folder object of a project file.
#pragma once

#include "CaseFileFormats.h"
#include "DeserializerBase.h"

// Ties the folder format id to a reader that builds a new non-project folder and returns it
// through its IDataFolder2 interface.
class CDataFolderDeserializer : public CDeserializerBase<CDataFolderDeserializer> {
public:
    CASEFILE_DESERIALIZER(CDataFolderDeserializer)
    QVL_CLASS_ID("com.velquor.vk.CDataFolderDeserializer/1.0")
    static constexpr const char* kFormatId = CCaseFileFormats::kFolderFormat;

    int Deserialize(qvl::IDeserializer* reader, qvl::IObject** out) override;
};
