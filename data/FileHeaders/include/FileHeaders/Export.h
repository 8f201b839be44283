// What the library shows of itself: its namespaces, whose every name the
// plug-ins that link it use, between FILEHEADERS_BEGIN and FILEHEADERS_END.
#pragma once

#define FILEHEADERS_BEGIN _Pragma("GCC visibility push(default)")
#define FILEHEADERS_END _Pragma("GCC visibility pop")
