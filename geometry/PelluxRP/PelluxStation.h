// The station of the makers' rendering and mesh library, as far as this system uses
// it: Geometry takes one reference on a station while it is loaded and gives it back
// when it is unloaded.
#pragma once

#include <cstdint>

class IPelluxStation {
public:
    // Takes a reference.
    virtual std::int32_t AddRef() = 0;
    // Gives a reference back; the last one frees the station.
    virtual std::int32_t Release() = 0;

protected:
    ~IPelluxStation() = default;
};

// The library's entry point, looked up by name: a new station, or null.
extern "C" using MakeStationFunction = IPelluxStation * (*)();
