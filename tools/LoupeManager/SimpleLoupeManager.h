// The plain magnifier manager: a fixed size in pixels, pinned to a corner or
// the centre of the view's own widget.
#pragma once

#include "GenericLoupeManager.h"

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ConfigurableImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>

class CSimpleLoupeManager : public vk::ILoupeManager,
                            public qvl::IConfigurable,
                            public qvl::IImportsContainer,
                            public CGenericLoupeManager,
                            public qvl::ConfigurableImpl<CSimpleLoupeManager>,
                            public qvl::ImportsContainerImpl<CSimpleLoupeManager>,
                            public qvl::Singleton<CSimpleLoupeManager, vk::ILoupeManager>,
                            public qvl::ObjectImpl {
public:
    CSimpleLoupeManager();

    QVL_IMPLEMENT_OBJECT(CSimpleLoupeManager)
    QVL_IMPLEMENT_IMPORTS_STORAGE(CSimpleLoupeManager)
    LOUPE_MANAGER_OPERATIONS(CSimpleLoupeManager)

    int OnImportsLoaded() override { return qvl::STATUS_OK; }
    // Empties the list without announcing MagnifierRemoved, so a listener is not told of removals
    // at shutdown.
    int OnShutdown() override { return RemoveAllMagnifiers(); }
    // A new size applies to magnifiers created afterwards; those already placed keep their
    // geometry.
    int OnConfigChanged(qvl::IConfig* config) override;

protected:
    // Nothing is left to move here: a new magnifier already sits in the widget of its own view, so
    // this step reports success at once.
    int PlaceNewMagnifier(vk::IInternalMagnifierView*, qvl::IObject*) override { return qvl::STATUS_OK; }
};
