// The cell (column, row) of a tab's grid that a drag source or drop target
// names when there is no view object to name.
#pragma once

#include <vk/client/IViewStates.h>

#include <qvl/ObjectImpl.h>

class CDataViewLocation : public vk::IDataViewLocation, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CDataViewLocation)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IDataViewLocation>(vk::IDataViewLocation::IID(), this),
                                    qvl::QueryPart<vk::IDataViewLocation>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IDataViewLocation>(qvl::IObjectBase::IID(), this)});
    }
    int GetLocation(int out[2]) override;
    int SetLocation(const int location[2]) override;

private:
    int m_location[2] = {-1, -1};
};
