#include "TriModel.h"

#include "MeshIntake.h"
#include "NodeIds.h"
#include "TriModelFactory.h"

#include <String.h>

namespace vk {

namespace {
// The model's check lines name it as its callers know it.
const char* const kSource = "CTriModel";

// The texts that the model hands out come from the plug-in's string factory
// import, which judges a null out pointer itself. A model made where the
// plug-in is not wired (no import) uses the built-in factory.
int NewString(const std::string& text, qvl::IString** out)
{
    if (qvl::Ref<qvl::IStringFactory> imported = CMeshIntake::GetImport<qvl::IStringFactory>("StringFactory"))
        return imported->CreateString(text.c_str(), out);
    qvl::Ref<qvl::StringFactory> strings;
    QVL_FORWARD_FAILURE_AT(qvl::StringFactory::GetInstance(&strings), kSource, __LINE__);
    return strings->CreateString(text.c_str(), out);
}
}  // namespace

CTriModel::CTriModel(osg::Node* node, std::string name) : m_node(node), m_name(std::move(name))
{
    NumberNodes(m_node.get());
}

CTriModel::~CTriModel()
{
    // "Destroyed" subscribers meet a model whose graph and user data are gone.
    m_fileName.clear();
    m_name.clear();
    m_node = nullptr;
    UserDataClear();
}

int CTriModel::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryPart<ITriModel1>(ITriModel1::IID(), this), qvl::QueryPart<ITriModel1>(ITriModel::IID(), this),
         qvl::QueryPart<ITriModel1>(qvl::IObject::IID(), this),
         qvl::QueryPart<ITriModel1>(qvl::IObjectBase::IID(), this),
         qvl::QueryPart<IOSGTriModel1>(IOSGTriModel1::IID(), this),
         qvl::QueryPart<IOSGTriModel1>(IOSGTriModel::IID(), this), qvl::QueryPart<IFileData>(IFileData::IID(), this),
         qvl::QueryPart<IFileData>(IData::IID(), this),
         qvl::QueryPart<qvl::IUserDataContainer>(qvl::IUserDataContainer::IID(), this)});
}

int CTriModel::GetNode(osg::Node** out) { return static_cast<const CTriModel*>(this)->GetNode(out); }

int CTriModel::GetNode(osg::Node** out) const
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kSource, __LINE__);
    *out = m_node.get();
    return qvl::STATUS_OK;
}

int CTriModel::NotifyUpdated()
{
    FireUpdated(nullptr);
    return qvl::STATUS_OK;
}

void CTriModel::FireUpdated(qvl::IObject* argument)
{
    m_events.Fire(ITriModel1::IID(), "Updated", static_cast<ITriModel1*>(this), argument);
}

int CTriModel::CreateCopyWithNode(osg::Node* node, ITriModel** out)
{
    qvl::Ref<CTriModelFactory> factory;
    QVL_FORWARD_FAILURE_AT(CTriModelFactory::GetInstance(&factory), kSource, __LINE__);
    return factory->Create(node, m_name.c_str(), out);
}

int CTriModel::SetNode(osg::Node* node)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(node, kSource, __LINE__);
    // ref_ptr takes the new reference before it drops the old root, so a
    // descendant of the old root survives the exchange.
    m_node = node;
    NumberNodes(m_node.get());
    FireUpdated(nullptr);
    return qvl::STATUS_OK;
}

int CTriModel::GetName(qvl::IString** out) { return NewString(m_name, out); }

int CTriModel::SetName(const char* name)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(name, kSource, __LINE__);
    m_name = name;
    return qvl::STATUS_OK;
}

int CTriModel::GetType(qvl::IString** out) { return NewString("3D", out); }

int CTriModel::GetController(qvl::IObject** out)
{
    // A model is shown as it is; nothing plays it.
    QVL_RETURN_EPOINTER_IF_NULL_AT(out, kSource, __LINE__);
    *out = nullptr;
    return qvl::STATUS_OK;
}

int CTriModel::HasFileName(bool* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kSource, __LINE__);
    *out = m_hasFileName;
    return qvl::STATUS_OK;
}

int CTriModel::GetFileName(qvl::IString** out) { return NewString(m_fileName, out); }

int CTriModel::SetFileName(const char* path)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(path, kSource, __LINE__);
    m_fileName = path;
    m_hasFileName = true;
    return qvl::STATUS_OK;
}

}  // namespace vk
