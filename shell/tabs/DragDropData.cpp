/*
 * Holds counted references to the dragged data, its source and its target, plus an action code.
 * The object setters ask a new object for its interfaces and keep the old value when they refuse
 * it. The getters hand out an extra reference, which the caller must release. Null clears data or
 * source, but SetTarget does not take null.
 */
#include "DragDropData.h"

namespace {

// Uses the query purely as a yes-or-no test: the reference gained by a successful query is
// released at once, so the object's count ends where it began.
bool Answers(qvl::IObject* object, const char* id)
{
    void* part = nullptr;
    if (object->QueryInterface(id, &part) < 0 || part == nullptr)
        return false;
    static_cast<qvl::IObjectBase*>(part)->Release();
    return true;
}

bool IsDataOrFolder(qvl::IObject* object)
{
    return Answers(object, "com.velquor.vk.IData/1.0") || Answers(object, "com.velquor.vk.casefile.IDataFolder/1.0");
}

bool IsViewOrLocation(qvl::IObject* object)
{
    return Answers(object, "com.velquor.vk.client.IDataView/1.0") ||
           Answers(object, "com.velquor.vk.IDataViewLocation/1.0");
}

// Detaching a copy leaves the held reference in place and gives the caller one of its own. An
// empty slot yields null and still STATUS_OK.
int HandOut(const qvl::Ref<qvl::IObject>& held, qvl::IObject** out)
{
    *out = qvl::Ref<qvl::IObject>(held).Detach();
    return qvl::STATUS_OK;
}

}  // namespace

CDragDropData::~CDragDropData()
{
    m_target.Reset();
    m_source.Reset();
    m_data.Reset();
    UserDataClear();
}

int CDragDropData::QueryInterface(const char* id, void** out)
{
    // IObject and IObjectBase are both answered through the IDragDropData base, so the common ids
    // lead to one and the same base of the record.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IDragDropData>(vk::IDragDropData::IID(), this),
                                qvl::QueryPart<vk::IDragDropData>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IDragDropData>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IUserDataContainer>(qvl::IUserDataContainer::IID(), this)});
}

int CDragDropData::GetData(qvl::IObject** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    return HandOut(m_data, out);
}

int CDragDropData::SetData(qvl::IObject* data)
{
    QVL_RETURN_FAIL_IF(data != nullptr && !IsDataOrFolder(data));
    m_data = data;
    return qvl::STATUS_OK;
}

int CDragDropData::GetSource(qvl::IObject** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    return HandOut(m_source, out);
}

int CDragDropData::SetSource(qvl::IObject* source)
{
    QVL_RETURN_FAIL_IF(source != nullptr && !IsViewOrLocation(source));
    m_source = source;
    return qvl::STATUS_OK;
}

int CDragDropData::GetTarget(qvl::IObject** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    return HandOut(m_target, out);
}

int CDragDropData::SetTarget(qvl::IObject* target)
{
    QVL_CHECK_PRECOND(target != nullptr);
    QVL_RETURN_FAIL_IF(!IsViewOrLocation(target));
    m_target = target;
    return qvl::STATUS_OK;
}

int CDragDropData::GetDropAction(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_dropAction;
    return qvl::STATUS_OK;
}

// Stores the integer as given, without a range test.
int CDragDropData::SetDropAction(int action)
{
    m_dropAction = action;
    return qvl::STATUS_OK;
}
