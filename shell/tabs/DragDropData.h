// The record carried by every in-process drag of data items or views: what is
// dragged, where from, where to, and what the drop should do.
#pragma once

#include <vk/IDragDropData.h>

#include <qvl/helpers/Ref.h>
#include <qvl/helpers/UserDataContainer.h>
#include <qvl/ObjectImpl.h>

class CDragDropData : public vk::IDragDropData,
                      public qvl::IUserDataContainer,
                      public qvl::UserDataContainerImpl,
                      public qvl::ObjectImpl {
public:
    CDragDropData() = default;
    ~CDragDropData();

    QVL_IMPLEMENT_OBJECT(CDragDropData)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;

    int GetData(qvl::IObject** out) override;
    int SetData(qvl::IObject* data) override;
    int GetSource(qvl::IObject** out) override;
    int SetSource(qvl::IObject* source) override;
    int GetTarget(qvl::IObject** out) override;
    int SetTarget(qvl::IObject* target) override;
    int GetDropAction(int* out) override;
    int SetDropAction(int action) override;

private:
    qvl::Ref<qvl::IObject> m_data;
    qvl::Ref<qvl::IObject> m_source;
    qvl::Ref<qvl::IObject> m_target;
    int m_dropAction = vk::DROP_ACTION_COPY;
};
