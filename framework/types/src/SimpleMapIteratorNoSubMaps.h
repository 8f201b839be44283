// Walks a simple map in key order, skipping every key that extends the one
// visited before it.
#pragma once

#include "SimpleMapIterator.h"

namespace qvl {

class CSimpleMapIteratorNoSubMaps : public CSimpleMapIterator {
public:
    explicit CSimpleMapIteratorNoSubMaps(SimpleMap* map) : CSimpleMapIterator(map) {}

    int Next() override;

private:
    int EndCheckLine() const override { return 68; }
    const char* EndCheckFile() const override { return "Src/SimpleMapIteratorNoSubMaps"; }
};

}  // namespace qvl
