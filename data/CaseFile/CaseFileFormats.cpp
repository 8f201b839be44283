/*
 * Answers two questions for the code that reads and writes project objects: which format
 * identifier a kind of object has, and which saver or loader is running the current file.
 * Identifiers come from the live deserializer instances, so what is written matches what the
 * reader announces. The saver and loader travel as user data of the serializer or deserializer.
 */
#include "CaseFileFormats.h"

#include "CaseFileDeserializer.h"
#include "DataFolderDeserializer.h"
#include "DataLinkDeserializer.h"
#include "DataProxyDeserializer.h"

#include <qvl/interfaces/IUserDataContainer.h>

using namespace qvl;

namespace {

// T has to be a deserializer with a shared instance; while that instance does not exist the
// identifier cannot be had and the call fails.
template <class T>
int FormatIdOf(IString** out)
{
    Ref<T> instance;
    T::GetInstance(&instance);
    QVL_RETURN_FAIL_IF_NULL(instance);
    return instance->GetFormatId(out);
}

}  // namespace

int CCaseFileFormats::FormatId(Kind kind, IString** out)
{
    switch (kind) {
    case Project:
        return FormatIdOf<CCaseFileDeserializer>(out);
    case Folder:
        return FormatIdOf<CDataFolderDeserializer>(out);
    case Link:
        return FormatIdOf<CDataLinkDeserializer>(out);
    case Proxy:
        return FormatIdOf<CDataProxyDeserializer>(out);
    }
    // Reached only by a value outside the enumeration.
    return STATUS_FAIL;
}

// Gives null when the serializer cannot carry user data, so callers must test the result, as
// CCaseFile::Serialize does.
Ref<vk::ICaseFileSaverInternal> CCaseFileFormats::SaverOf(ISerializer* serializer)
{
    Ref<IUserDataContainer> userData = QueryRef<IUserDataContainer>(serializer);
    if (!userData)
        return Ref<vk::ICaseFileSaverInternal>();
    return userData->GetUserDataRef<vk::ICaseFileSaverInternal>(kSaverKey);
}

// CCaseFileLoader::Read sets this entry just for the length of one deserialization, so a reader
// should ask for the loader while it is reading.
Ref<vk::ICaseFileLoaderInternal> CCaseFileFormats::LoaderOf(IDeserializer* deserializer)
{
    Ref<IUserDataContainer> userData = QueryRef<IUserDataContainer>(deserializer);
    if (!userData)
        return Ref<vk::ICaseFileLoaderInternal>();
    return userData->GetUserDataRef<vk::ICaseFileLoaderInternal>(kLoaderKey);
}
