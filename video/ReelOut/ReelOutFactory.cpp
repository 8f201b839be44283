/*
 * Hands out movie exporters as reference-counted objects, each built with the library folder set
 * on the factory at that moment.
 */
#include "ReelOutFactory.h"

#include "ReelOutImpl.h"

namespace reelout {

int ReelOutFactoryImpl::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::IFactory>(qvl::IFactory::IID(), this),
                                qvl::QueryPart<qvl::IFactory>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::IFactory>(qvl::IObjectBase::IID(), this)});
}

int ReelOutFactoryImpl::CreateObject(qvl::IObject** out)
{
    // Built before out is checked, so a failed initialisation is reported even for a null out.
    qvl::Ref<CReelOutImpl> exporter(CreateReelOut(m_libraryFolder));
    if (!exporter)
        return qvl::STATUS_FAIL;
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = static_cast<IReelOut5_2*>(exporter.Detach());
    return 0;
}

}  // namespace reelout
