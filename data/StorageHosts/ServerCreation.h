// Makes a new server for a factory and hands out its IObject view.
#pragma once

#include <qvl/helpers/Ref.h>

template <class TServer, class TPrimary>
int CreateServer(qvl::IObject** out)
{
    qvl::Ref<TServer> server(new TServer());
    QVL_RETURN_EPOINTER_IF_NULL(out);
    qvl::Ref<qvl::IObject> object = qvl::QueryRef<qvl::IObject>(static_cast<TPrimary*>(server.Get()));
    QVL_RETURN_FAIL_IF_NULL(object);
    *out = object.Detach();
    return qvl::STATUS_OK;
}
