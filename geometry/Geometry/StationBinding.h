// The binding of the makers' station library, libPelluxRP.so. It is loaded from
// libGeometry's own folder, never by bare name (which would search the library
// path), and only once an export is called, never from a static initialiser inside
// the loader. Without the library, or without a station, Geometry works the same.
#pragma once

// Binds the station once per load of libGeometry; later calls do nothing.
void BindStation();
// Whether a station is held.
bool HasStation();
