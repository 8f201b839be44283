/*
 * Defines the identifier strings of the picture, stereo picture and microscope layer states, one
 * constant for each.
 */
#include "LayerStateFactories.h"

namespace layers {
const char kPictureStateSerid[] = "com.velquor.vk.client.CPictureDataViewLayerState/1.1";
const char kStereoPictureStateSerid[] = "com.velquor.vk.client.CStereoPictureDataViewLayerState/1.1";
const char kMicroscopeStateSerid[] = "com.velquor.vk.client.CMicroscopeDataViewLayerState/1.1";
}  // namespace layers
