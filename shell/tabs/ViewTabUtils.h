// Small look-ups shared by the view tabs and the tabs area.
#pragma once

#include <vk/IViewTab.h>
#include <vk/client/IDataView.h>

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IVariant.h>

namespace viewtabs {

// The object behind an interface pointer: two pointers name the same object
// exactly when their IObject parts are the same.
qvl::IObjectBase* Identity(qvl::IObjectBase* object);
bool SameObject(qvl::IObjectBase* a, qvl::IObjectBase* b);

// The argument of the layer events a tab raises: the view and its layers.
qvl::Ref<qvl::IObject> MakeLayerMessage(qvl::IObject* view, vk::IDataViewLayer* layer);
qvl::Ref<qvl::IObject> MakeLayerMessage(qvl::IObject* view, qvl::ICollection* layers);

}  // namespace viewtabs
