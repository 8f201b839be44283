/*
 * Binds the recognition library at run time and converts its answer into a matrix. The constructor
 * climbs from library to station to factory to object, and Unbind descends the same way in
 * reverse, both on destruction and when a step fails. ConformMatrix is independent of the binding
 * and works on any record with a non-zero magnification.
 */
#include "RecognitionLoader.h"

#include <cfloat>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace inclusionscan {

CRecognitionLoader::CRecognitionLoader(const std::string& folder)
    : m_library(std::make_unique<qvl::CNamedLibrary>(folder, kFileName))
{
    if (!m_library->Load())
        Fail(__LINE__, "Recognition.dll not found!");
    auto make = reinterpret_cast<MakeRecognitionStationFunction>(m_library->Symbol("MakeStation"));
    m_station = make != nullptr ? make() : nullptr;
    if (m_station == nullptr)
        Fail(__LINE__, "Recognition.dll - failed to create station!");
    // The station arrives with a count of zero and is retained here, as is the object below. The
    // factory is not, because Query has already retained it.
    m_station->AddRef();
    void* factory = nullptr;
    if (m_station->Query(&kRecognitionFactoryId, &factory) != 0 || factory == nullptr)
        Fail(__LINE__, "Recognition.dll - failed to query recognition station interface!");
    m_factory = static_cast<IRecognitionFactory*>(factory);
    m_object = m_factory->CreateRecognitionObject();
    if (m_object == nullptr)
        Fail(__LINE__, "Recognition.dll - cannot create recognition object!");
    m_object->AddRef();
}

CRecognitionLoader::~CRecognitionLoader() { Unbind(); }

// Unbinds before throwing, because the destructor does not run for an object whose constructor
// throws.
void CRecognitionLoader::Fail(int line, const char* message)
{
    Unbind();
    std::ostringstream text;
    text << "EXCEPTION: FILE - RecognitionLoader.cpp, LINE - " << line << "\nMESSAGE: " << message;
    // A missing or broken library is the operator's to see, so it goes to the error stream.
    std::cerr << text.str() << std::endl;
    throw std::runtime_error(text.str());
}

// The library goes last, since the code of the three Release calls lives in it. Clearing each
// pointer makes a second call harmless.
void CRecognitionLoader::Unbind()
{
    if (m_object != nullptr)
        m_object->Release();
    m_object = nullptr;
    if (m_factory != nullptr)
        m_factory->Release();
    m_factory = nullptr;
    if (m_station != nullptr)
        m_station->Release();
    m_station = nullptr;
    m_library.reset();
}

// The quaternion need not have unit length, as f divides its squared length out; one of zero
// length gives the identity rotation.
void ConformMatrix(const ConformRecord& r, double out[16])
{
    const double x = r.spinX, y = r.spinY, z = r.spinZ, w = r.spinT;
    const double n = x * x + y * y + z * z + w * w;
    const double f = n < DBL_MIN ? 0.0 : 2.0 / n;
    const double block[9] = {1 - f * (y * y + z * z), f * (x * y - w * z),     f * (x * z + w * y),
                             f * (x * y + w * z),     1 - f * (x * x + z * z), f * (y * z - w * x),
                             f * (x * z - w * y),     f * (y * z + w * x),     1 - f * (x * x + y * y)};
    const double translation[3] = {r.transX, r.transY, r.transZ};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            out[4 * i + j] = block[3 * i + j];
        // The magnification sits in the last row as 1 / magn, so dividing by it scales the point.
        // With magn 2 and a shift of 6 this stores 3, and 3 / 0.5 gives back 6.
        out[4 * i + 3] = translation[i] / r.magn;
    }
    out[12] = out[13] = out[14] = 0.0;
    out[15] = 1.0 / r.magn;
}

}  // namespace inclusionscan
