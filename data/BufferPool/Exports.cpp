// The image pool's export table.
#include "BufferPool.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(BufferPool::CBufferPool, "com.velquor.general.CBufferPool/1.0");
