// Steps that the loaders and savers of image items share.
#pragma once

#include <vk/IData.h>

#include <PictureKit/IPictureKit.h>
#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IImage.h>

#include <string>

namespace vk {

// The last element of the path, extension included.
std::string LastElement(const std::string& path);

// Hands the freshly read image's buffer to a read-only image without copying.
int FreezeImage(qvl::IImageFactory* factory, qvl::Ref<qvl::IImage>& read, qvl::Ref<qvl::IConstImage>* out);

// Reads the file's metadata map into the freshly loaded item; the status of
// the read, after which a failed read leaves the item without. withKey: the
// form with a key (single images).
int ReadItemMetadata(PictureKit::IPictureKit2* kit, const char* path, IData* data, bool withKey);

// Writes the item's metadata map into the file just written; 0 when the item
// has none, or when the file is a bitmap, which holds no metadata. withKey:
// the form with flags and key (single images).
int WriteItemMetadata(PictureKit::IPictureKit2* kit, const char* path, IData* data, bool withKey);

}  // namespace vk
