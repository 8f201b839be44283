#!/usr/bin/env python3
"""Polygonises a raw 8-bit volume with VTK and prints the triangle count.

Usage: vtk_marching_cubes.py VOLUME X Y Z ISO [flying|regions|cubes [POINTS]]
The volume holds z slices of y rows of x bytes. With "flying" the count comes
from vtkFlyingEdges3D, with "regions" from vtkFlyingEdges3D followed by
vtkPolyDataConnectivityFilter numbering every connected piece (the work our
engine's split into pieces does, which flying edges alone leaves out),
otherwise from vtkMarchingCubes; the seconds spent are
printed after the count, then the processor seconds of all of VTK's threads
(without POINTS). With POINTS the surface's points are written there
as float32 triples, and its area and point count follow the seconds."""
import sys
import time

import numpy
import vtk
from vtk.util import numpy_support


def main():
    path, x, y, z, iso = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
    mode = sys.argv[6] if len(sys.argv) > 6 else "cubes"
    flying = mode in ("flying", "regions")
    voxels = numpy.fromfile(path, dtype=numpy.uint8)
    image = vtk.vtkImageData()
    image.SetDimensions(x, y, z)
    image.GetPointData().SetScalars(numpy_support.numpy_to_vtk(voxels, deep=True))
    surface = vtk.vtkFlyingEdges3D() if flying else vtk.vtkMarchingCubes()
    surface.SetInputData(image)
    surface.SetValue(0, iso)
    surface.ComputeNormalsOff()
    surface.ComputeGradientsOff()
    surface.ComputeScalarsOff()
    started = time.perf_counter()
    cpu = time.process_time()
    surface.Update()
    output = surface.GetOutput()
    if mode == "regions":
        regions = vtk.vtkPolyDataConnectivityFilter()
        regions.SetInputData(output)
        regions.SetExtractionModeToAllRegions()
        regions.ColorRegionsOn()
        regions.Update()
        output = regions.GetOutput()
    spent = time.perf_counter() - started
    cpu = time.process_time() - cpu
    if len(sys.argv) > 7:
        points = numpy_support.vtk_to_numpy(output.GetPoints().GetData()).astype(numpy.float32)
        points.tofile(sys.argv[7])
        mass = vtk.vtkMassProperties()
        mass.SetInputData(output)
        mass.Update()
        print(output.GetNumberOfPolys(), spent, mass.GetSurfaceArea(), len(points))
        return
    print(output.GetNumberOfPolys(), spent, cpu)


if __name__ == "__main__":
    main()
