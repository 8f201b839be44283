// The exported functions of libGeometry.so, looked up by name after the library is
// loaded by its path. A caller accepts the library when GetGeometryDllVersion reports
// major 2 and minor above 2.
#pragma once

#include "GeometryApi.h"
#include "IContour2d.h"
#include "ITriangulation3D.h"

#include <cstdint>

namespace Geometry {
class IImmersionRefracter;
class ICubeSimplifier;
class IDuplicateCracksDetector;
}  // namespace Geometry

extern "C" {

GEOMETRY_API void GetGeometryDllVersion(std::int32_t* major, std::int32_t* minor);
// Makes no object: always null.
GEOMETRY_API IPvxExport* CreateRefracter();
GEOMETRY_API Geometry::IContour2d* CreateContour2d();
// identifier: 16 raw bytes, or null.
GEOMETRY_API Geometry::IImmersionRefracter* CreateImmersionRefracter(const unsigned char* identifier);
GEOMETRY_API Geometry::ICubeSimplifier* CreateCubeSimplifier();
GEOMETRY_API Geometry::ITriangulation3D* CreateTriangulator();
GEOMETRY_API Geometry::IDuplicateCracksDetector* CreateDuplicateCracksDetector();
}

using GetGeometryDllVersionFunction = void (*)(std::int32_t*, std::int32_t*);
using CreateContour2dFunction = Geometry::IContour2d* (*)();
using CreateTriangulatorFunction = Geometry::ITriangulation3D* (*)();
