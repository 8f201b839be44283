// Collections of the current interface version and comparison by membership
// (items compared by identity).
#pragma once

#include <qvl/interfaces/ICollection.h>

namespace QVLCollectionUtils {

// The existing object when it is a version 2.0 collection, otherwise a new
// empty one from the factory; empty when the factory fails.
qvl::Ref<qvl::ICollection2> CreateCollection(qvl::ICollectionFactory* factory, qvl::IObject* existing);

}  // namespace QVLCollectionUtils

bool CollectionContains(qvl::ICollection* collection, qvl::IObject* object);
// True unless both hold the same set of objects (order and repetition aside,
// counts equal): every item of each is found in the other.
bool CollectionsDiffer(qvl::ICollection* first, qvl::ICollection* second);
