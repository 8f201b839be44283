// The factories of the registrators (either kind, by number) and of the voxel
// registrator's parameters.
#pragma once

#include "Factories.h"
#include "RecognitionRegistrator.h"
#include "RecognitionVoxelRegistrator.h"
#include "RecognitionVoxelRegistratorParams.h"

namespace inclusionscan {

// Not a plug-in object: it has no metadata and no imports.
class CXRayScanRegistratorFactory
    : public InclusionScan::IXRayScanRegistratorFactory,
      public qvl::Singleton<CXRayScanRegistratorFactory, InclusionScan::IXRayScanRegistratorFactory>,
      public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CXRayScanRegistratorFactory)
    static constexpr const char* kClassId = "com.velquor.InclusionScan.CXRayScanRegistratorFactory/1.0";

    int QueryInterface(const char* id, void** out) override
    {
        using I = InclusionScan::IXRayScanRegistratorFactory;
        // The three identifiers are all answered through the same base, so a caller gets the same
        // interface pointer whichever one it asks for.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<I>(I::IID(), this), qvl::QueryPart<I>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<I>(qvl::IObjectBase::IID(), this)});
    }

    // Makes a new registrator on each call. The two classes share no state here, so the kind
    // decides only which class is built.
    int CreateRegistrator(int kind, qvl::IObject** out) override
    {
        switch (kind) {
        case kPolyhedronRegistrator:
            return HandOutNew(new (std::nothrow) CRecognitionRegistrator(), out);
        case kVoxelRegistrator:
            // Built without a folder argument, so the registrator looks for its libraries in the
            // program's folder. The non-throwing new yields null when memory runs out, and
            // HandOutNew receives that null instead of an exception crossing the interface.
            return HandOutNew(new (std::nothrow) CRecognitionVoxelRegistrator(), out);
        default:
            // An unknown kind fails before anything is allocated, and out is left untouched.
            return qvl::STATUS_FAIL;
        }
    }

protected:
    // Protected, so outside code can neither delete the singleton directly nor create one on the
    // stack.
    ~CXRayScanRegistratorFactory() = default;
};

class CRecognitionVoxelRegistratorParamsFactory final
    : public CObjectFactory<CRecognitionVoxelRegistratorParamsFactory, CRecognitionVoxelRegistratorParams> {
public:
    static constexpr const char* kClassId = "com.velquor.InclusionScan.CRecognitionVoxelRegistratorParamsFactory/1.0";
};

}  // namespace inclusionscan
