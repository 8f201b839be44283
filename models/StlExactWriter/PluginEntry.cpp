// The plug-in's export table.
#include "StlExactWriter.h"

#include <qvl/PlugDLL.h>

QVL_REGISTER_EXPORT(vk::CStlExactWriter, "com.velquor.vk.CStlExactWriter/1.0");
