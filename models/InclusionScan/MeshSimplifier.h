// The mesh simplifier: a polyhedron handed to the reducer library as flat
// triangle arrays and rebuilt from what it returns. The reducer is bound for
// one simplification at a time: copied with its companion from the program's
// folder into a temporary folder of its own and loaded from there.
#pragma once

#include "IProgressBar.h"

#include <FacetMath/VelPolyhedron.h>
#include <IPelluxReducer.h>
#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <qvl/utils/NamedLibrary.h>

#include <memory>
#include <string>
#include <vector>

namespace inclusionscan {

// The progress bar that the next simplifications report to (weakly held,
// empty when the bar is destroyed). Set by whoever is about to simplify.
void SetCurrentProgressBar(IProgressBar* bar);
qvl::Ref<IProgressBar> CurrentProgressBar();

// A uniquely named folder under the temporary-files path that is removed, with
// all it holds, when the last reference goes.
class CSelfDestructingTempDir : public qvl::IObject, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CSelfDestructingTempDir)
public:
    CSelfDestructingTempDir();
    virtual ~CSelfDestructingTempDir();
    int QueryInterface(const char* id, void** out) override;
    // Empty when the folder could not be made.
    std::string GetPath() const { return m_path; }

private:
    std::string m_path;
};

// The reducer library's copy, its station and one reducer, given back in
// reverse order by the last release, and then the folder of the copies.
class CSimplygonContainer : public qvl::IObject, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CSimplygonContainer)
public:
    // The library and its companion are copied from `folder`, the program's
    // folder by default.
    explicit CSimplygonContainer(std::string folder = {});
    virtual ~CSimplygonContainer();
    int QueryInterface(const char* id, void** out) override;

    // True when the library is loaded and its station answered; the reducer may still be null.
    bool Initialize();
    pellux::ISimplygon* Reducer() const { return m_reducer; }

    static constexpr const char* kFileName = "libPelluxReducer.so";
    static constexpr const char* kCompanionFileName = "libsad.so";

private:
    void Unbind();

    std::string m_folder;
    pellux::ISimplygon* m_reducer = nullptr;
    pellux::IReducerStation* m_station = nullptr;
    std::unique_ptr<qvl::CNamedLibrary> m_library;
    qvl::Ref<CSelfDestructingTempDir> m_copies;
};

class CVelPolyhedronSimplifier {
public:
    // Replaces the polyhedron by its reduction to `accuracy` (in its own
    // units). Throws the analysis's exception on every failure: one before the
    // reducer has the polyhedron leaves it as it was, a later one empty.
    static void SimplifyModel(vel::VelPolyhedron& polyhedron, double accuracy);
    // The same with the reducer library taken from `folder` (empty: the program's folder).
    static void SimplifyModel(vel::VelPolyhedron& polyhedron, double accuracy, const std::string& folder);

    // Passes of doubling accuracy before a model that will not get below a
    // limit is given up: the reducer cannot take every model below every
    // limit (a closed solid needs four triangles at least), and past this the
    // accuracy is some nine orders above the first.
    static constexpr int kMaxPasses = 32;

    // Simplifies at `accuracy`, then at twice that, and so on, until the
    // vertex, face and edge counts are all below `limit`, showing each
    // accuracy on the bar. With `fromOriginal` every pass starts again from
    // the polyhedron as it was given; otherwise each pass reduces the result
    // of the one before. Returns the accuracy of the last pass. A model still
    // not below the limit after kMaxPasses passes throws the analysis's
    // exception.
    static double SimplifyBelow(vel::VelPolyhedron& polyhedron, double accuracy, unsigned limit, IProgressBar* bar,
                                bool fromOriginal, const std::string& folder);
};

}  // namespace inclusionscan
