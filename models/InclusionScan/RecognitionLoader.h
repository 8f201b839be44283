// The binding of the recognition library for one registration: the library,
// its station, the factory and one recognition object, given back in reverse
// order when the loader goes out of scope. The library is loaded by absolute
// path from the program's folder only.
#pragma once

#include <RecognitionApi.h>
#include <qvl/utils/NamedLibrary.h>

#include <memory>
#include <string>

namespace inclusionscan {

class CRecognitionLoader {
public:
    // Throws (the analysis's exception, its text written to standard error)
    // when the library, its station, the factory or the object cannot be had.
    explicit CRecognitionLoader(const std::string& folder);
    virtual ~CRecognitionLoader();
    CRecognitionLoader(const CRecognitionLoader&) = delete;
    CRecognitionLoader& operator=(const CRecognitionLoader&) = delete;

    IRecognitionObject& Object() { return *m_object; }

    static constexpr const char* kFileName = "libRecognition.so";

private:
    [[noreturn]] void Fail(int line, const char* message);
    void Unbind();

    std::unique_ptr<qvl::CNamedLibrary> m_library;
    IRecognitionStation* m_station = nullptr;
    IRecognitionFactory* m_factory = nullptr;
    IRecognitionObject* m_object = nullptr;
};

// The library's answer as a transform: rotation block from the quaternion,
// fourth column translation / magn and 1 / magn, fourth row (0, 0, 0, 1 / magn).
void ConformMatrix(const ConformRecord& record, double out[16]);

}  // namespace inclusionscan
