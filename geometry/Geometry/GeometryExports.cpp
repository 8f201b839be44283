// The seven exports of libGeometry.so. Each binds the makers' station on its first
// call (see StationBinding.h); nothing else here keeps state.
#include "GeometryExports.h"

#include "StationBinding.h"
#include "impl/Contour2dImpl.h"
#include "impl/CubeSimplifier.h"
#include "impl/DuplicateCracksDetectorImpl.h"
#include "impl/ImmersionRefracter.h"
#include "impl/TriangulationImpl.h"

#include <cstring>
#include <new>

namespace {

// {587038BA-3692-46CE-8F9F-0090BA3EDD49} as it lies in memory.
const unsigned char kImmersionRefracterId[16] = {0xBA, 0x38, 0x70, 0x58, 0x92, 0x36, 0xCE, 0x46,
                                                 0x8F, 0x9F, 0x00, 0x90, 0xBA, 0x3E, 0xDD, 0x49};

}  // namespace

extern "C" {

GEOMETRY_API void GetGeometryDllVersion(std::int32_t* major, std::int32_t* minor)
{
    BindStation();
    if (major != nullptr)
        *major = 2;
    if (minor != nullptr)
        *minor = 3;
}

GEOMETRY_API IPvxExport* CreateRefracter()
{
    BindStation();
    return nullptr;
}

GEOMETRY_API Geometry::IContour2d* CreateContour2d()
{
    BindStation();
    return new (std::nothrow) CContour2dImpl();
}

GEOMETRY_API Geometry::IImmersionRefracter* CreateImmersionRefracter(const unsigned char* identifier)
{
    BindStation();
    if (identifier != nullptr && std::memcmp(identifier, kImmersionRefracterId, 16) != 0)
        return nullptr;
    return new (std::nothrow) CImmersionRefracter();
}

GEOMETRY_API Geometry::ICubeSimplifier* CreateCubeSimplifier()
{
    BindStation();
    return new (std::nothrow) CCubeSimplifier();
}

GEOMETRY_API Geometry::ITriangulation3D* CreateTriangulator()
{
    BindStation();
    return new (std::nothrow) Geometry::CTriangulatiorImpl();
}

GEOMETRY_API Geometry::IDuplicateCracksDetector* CreateDuplicateCracksDetector()
{
    BindStation();
    return new (std::nothrow) CDuplicateCracksDetectorImpl();
}
}
