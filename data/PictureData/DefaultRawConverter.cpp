#include "DefaultRawConverter.h"

#include <qvl/interfaces/IPlugin.h>
#include <qvl/interfaces/ISimpleMap.h>
#include <qvl/interfaces/IString.h>

#include <cstring>

namespace vk {

namespace {
const char* const kGammaConverter = "com.velquor.vk.GammaRawConverterAlgorithm/1.0";

qvl::Ref<qvl::IExportProxy> ProxyAt(qvl::ICollection* exports, int index)
{
    qvl::Ref<qvl::IObject> item;
    if (exports->GetItem(index, item.OutParam()) < 0)
        return {};
    return qvl::QueryRef<qvl::IExportProxy>(item.Get());
}
}  // namespace

qvl::Ref<IRawConverterAlgorithm> CreateDefaultRawConverter(qvl::ICollection* exports)
{
    if (exports == nullptr || exports->GetCount() <= 0)
        return {};
    qvl::Ref<qvl::IExportProxy> chosen = ProxyAt(exports, 0);
    for (int i = 0; i < exports->GetCount(); ++i) {
        qvl::Ref<qvl::IExportProxy> proxy = ProxyAt(exports, i);
        const char* id = proxy ? proxy->GetId() : nullptr;
        if (id != nullptr && std::strcmp(id, kGammaConverter) == 0) {
            chosen = proxy;
            break;
        }
    }
    if (!chosen)
        return {};
    qvl::Ref<qvl::IObject> object;
    chosen->GetObject(object.OutParam());
    qvl::Ref<qvl::IFactory> factory = qvl::QueryRef<qvl::IFactory>(object.Get());
    if (!factory)
        return {};
    return factory->CreateRef<IRawConverterAlgorithm>();
}

qvl::Ref<qvl::ISimpleMap> CreateEmptyMetadata(qvl::IFactory* maps)
{
    if (maps == nullptr)
        return {};
    return maps->CreateRef<qvl::ISimpleMap>();
}

}  // namespace vk
