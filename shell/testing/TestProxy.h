// What the component manager hands an importer in the in-process tests: an
// export proxy over an object made by the test.
#pragma once

#include "ProxyDouble.h"

#include <utility>

namespace shelltest {

// What the component manager hands an importer: a proxy over the object,
// with the manifest metadata given (its "id" and "name" answer GetId and
// GetName, as the manager's proxies do); a name missing there answers "".
class CProxy : public qvltest::CProxyDouble {
public:
    explicit CProxy(qvl::IObject* object, qvltest::ProxyMetadata metadata = {})
        : CProxyDouble(object, std::move(metadata), "")
    {
    }
};

}  // namespace shelltest
