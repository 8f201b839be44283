// An export proxy that hands out a fixed object: wires imports in tests
// without the component manager. It always has an export id, because some
// loaders name the export they could not use.
#pragma once

#include "ProxyDouble.h"

namespace testing_support {

class FixedProxy : public qvltest::CProxyDouble {
public:
    explicit FixedProxy(qvl::IObject* object, const char* id = "com.velquor.test.FixedProxy/1.0",
                        qvltest::ProxyMetadata metadata = {})
        : CProxyDouble(object, WithId(std::move(metadata), id))
    {
    }

private:
    static qvltest::ProxyMetadata WithId(qvltest::ProxyMetadata metadata, const char* id)
    {
        metadata["id"] = id;
        return metadata;
    }
};

// The proxy as the object SetImport takes.
inline qvl::Ref<qvl::IObject> ProxyOf(qvl::IObject* object) { return qvl::Ref<qvl::IObject>(new FixedProxy(object)); }

}  // namespace testing_support
