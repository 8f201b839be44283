#include "IGCube.h"

#include "ErrorLine.h"
#include "Geometry2d.h"
#include "PolyhedrEx.h"

#include <cmath>
#include <utility>

namespace {

const char kUnit[] = "IGCube.cpp";
const double kNear = 0.2617993877991492;   // 15 degrees
const double kApart = 0.7853981633974475;  // 45 degrees

bool Fail(int line)
{
    GeometryErrorLine(kUnit, line);
    return false;
}

// The angle between two directions, either sense.
double LineAngle(const VECTOR& a, const VECTOR& b) { return SafeAcos(std::fabs(a | b)); }

}  // namespace

bool IGCube::Build(const POLYHEDRON& body, OrientedBoundingBox& box)
{
    CollectFaces(body);
    if (!ComputeCenter())
        return Fail(23);
    if (!FindAxes())
        return Fail(24);
    double min[3], max[3];
    if (!FitExtents(min, max))
        return Fail(26);
    CenterFromExtents(min, max);
    m_size = VECTOR(max[0] - min[0], max[1] - min[1], max[2] - min[2]);
    OrderAxes();
    if (!box.Set(m_centre, m_axis[0], m_axis[1], m_axis[2], m_size))
        return Fail(35);
    return true;
}

bool IGCube::CollectFaces(const POLYHEDRON& body)
{
    const int n = body.GetFaceCount();
    m_faceAreas.resize(n);
    m_faceNormals.resize(n);
    m_faceCentres.resize(n);
    for (int f = 0; f < n; ++f) {
        m_faceAreas[f] = faceArea(body, f);
        m_faceNormals[f] = body.GetFacePlane(f).normal;
        faceCenter(body, m_faceCentres[f], f);
    }
    return true;
}

bool IGCube::ComputeCenter()
{
    if (m_faceAreas.empty())
        return Fail(67);
    double weight = 0;
    VECTOR sum(0, 0, 0);
    for (size_t i = 0; i < m_faceAreas.size(); ++i) {
        weight += m_faceAreas[i];
        sum += m_faceCentres[i] * m_faceAreas[i];
    }
    if (std::fabs(weight) < 1e-10)
        return Fail(77);
    m_centre = sum / weight;
    return true;
}

double IGCube::ParallelArea(int face, const std::vector<int>& faces) const
{
    double area = 0;
    for (int i : faces)
        if (LineAngle(m_faceNormals[face], m_faceNormals[i]) < kNear)
            area += m_faceAreas[i];
    return area;
}

VECTOR IGCube::AverageNormal(int face, const std::vector<int>& faces, std::vector<int>& rest) const
{
    rest.clear();
    if (faces.empty()) {
        GeometryErrorLine(kUnit, 275);
        return m_faceNormals[face];
    }
    const VECTOR& r = m_faceNormals[face];
    double weight = 0;
    VECTOR sum(0, 0, 0);
    for (int i : faces) {
        VECTOR m = m_faceNormals[i];
        if ((r | m) < 0)
            m = -m;
        if (SafeAcos(r | m) < kNear) {
            weight += m_faceAreas[i];
            sum += m * m_faceAreas[i];
        } else {
            rest.push_back(i);
        }
    }
    if (std::fabs(weight) < 1e-10) {
        GeometryErrorLine(kUnit, 298);
        return m_faceNormals[face];
    }
    return sum / weight;
}

bool IGCube::FindAxes()
{
    std::vector<int> faces(m_faceNormals.size());
    for (size_t i = 0; i < faces.size(); ++i)
        faces[i] = static_cast<int>(i);
    int first = -1;
    double best = 0;
    for (int a : faces) {
        const double area = ParallelArea(a, faces);
        if (area > best) {
            best = area;
            first = a;
        }
    }
    if (first < 0)
        return Fail(117);
    std::vector<int> rest;
    m_axis[0] = AverageNormal(first, faces, rest);
    faces = rest;
    int second = -1;
    best = 0;
    for (int b : faces) {
        if (LineAngle(m_axis[0], m_faceNormals[b]) < kApart)
            continue;
        const double area = ParallelArea(b, faces);
        if (area > best) {
            best = area;
            second = b;
        }
    }
    if (second < 0)
        return Fail(140);
    const VECTOR s = AverageNormal(second, faces, rest);
    m_axis[2] = m_axis[0] & s;
    m_axis[1] = m_axis[0] & m_axis[2];
    return true;
}

bool IGCube::FitExtents(double min[3], double max[3])
{
    double negative[3] = {0, 0, 0}, negativeWeight[3] = {0, 0, 0}, positive[3] = {0, 0, 0},
           positiveWeight[3] = {0, 0, 0};
    for (size_t i = 0; i < m_faceNormals.size(); ++i) {
        int k = 0;
        while (k < 3 && !(LineAngle(m_axis[k], m_faceNormals[i]) < kNear))
            ++k;
        if (k == 3)
            continue;
        const double x = (m_faceCentres[i] - m_centre) | m_axis[k];
        if (x < 0) {
            negative[k] += x * m_faceAreas[i];
            negativeWeight[k] += m_faceAreas[i];
        } else {
            positive[k] += x * m_faceAreas[i];
            positiveWeight[k] += m_faceAreas[i];
        }
    }
    for (int k = 0; k < 3; ++k)
        if (std::fabs(negativeWeight[k]) < 1e-10 || std::fabs(positiveWeight[k]) < 1e-10)
            return Fail(203);
    for (int k = 0; k < 3; ++k) {
        min[k] = negative[k] / negativeWeight[k];
        max[k] = positive[k] / positiveWeight[k];
    }
    return true;
}

void IGCube::CenterFromExtents(const double min[3], const double max[3])
{
    VECTOR low = m_centre, high = m_centre;
    for (int k = 0; k < 3; ++k) {
        low += m_axis[k] * min[k];
        high += m_axis[k] * max[k];
    }
    m_centre = (low + high) / 2;
}

void IGCube::OrderAxes()
{
    const VECTOR z(0, 0, 1);
    double theta[3];
    for (int k = 0; k < 3; ++k)
        theta[k] = LineAngle(m_axis[k], z);
    if (theta[0] < theta[1] && theta[0] < theta[2]) {
        std::swap(m_axis[0], m_axis[2]);
        std::swap(m_size.x, m_size.z);
    } else if (theta[1] < theta[0] && theta[1] < theta[2]) {
        std::swap(m_axis[1], m_axis[2]);
        std::swap(m_size.y, m_size.z);
    }
}
