/*
 * Wraps a caller's graph in a new model item that shares the graph instead of copying it.
 */
#include "TriModelFactory.h"

#include "TriModel.h"

#include <new>

namespace vk {

int CTriModelFactory::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<ITriModelFactory>(ITriModelFactory::IID(), this),
                                qvl::QueryPart<ITriModelFactory>(qvl::IObject::IID(), this),
                                qvl::QueryPart<ITriModelFactory>(qvl::IObjectBase::IID(), this)});
}

int CTriModelFactory::Create(osg::Node* node, const char* name, ITriModel** out)
{
    // Checked before construction, since the constructor needs a node to number and builds a
    // std::string from the name.
    QVL_RETURN_EPOINTER_IF_NULL(node);
    QVL_RETURN_EPOINTER_IF_NULL(name);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    CTriModel* model = new (std::nothrow) CTriModel(node, name);
    QVL_RETURN_EPOINTER_IF_NULL(model);
    ITriModel1* view = model;
    // This reference passes to the caller, who must release it.
    view->AddRef();
    *out = view;
    return qvl::STATUS_OK;
}

}  // namespace vk
