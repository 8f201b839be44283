// Copies the named user data of one object to another.
#pragma once

#include <qvl/interfaces/IUserDataContainer.h>

// Clears the target, then stores a clone of every source value that offers
// ICloneable under the same key; other values are skipped. The source is not
// changed and the target never shares a value with it.
int CopyUserData(qvl::IObject* source, qvl::IObject* target);
