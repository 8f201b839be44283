/*
 * Starts new magnifiers at 320 x 240 pixels in the top right corner until a configuration gives
 * another size.
 */
#include "SimpleLoupeManager.h"

#include "MagnifierViewWidget.h"

CSimpleLoupeManager::CSimpleLoupeManager()
    : CGenericLoupeManager(CMagnifierViewWidget::SIZE_PIXELS, 320.0f, 240.0f,
                           CMagnifierViewWidget::ALIGN_TOP | CMagnifierViewWidget::ALIGN_RIGHT)
{
}

int CSimpleLoupeManager::OnConfigChanged(qvl::IConfig* config)
{
    return ReadSize(config, "Size\\Width", "Size\\Height");
}
