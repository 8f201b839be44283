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
// the read, after which a failed read leaves the item without. With a key:
// the keyed read of the kit's version 1.1 (single images); without: the read
// of its first version (stereo pairs).
int ReadItemMetadata(PictureKit::IPictureKit1* kit, const char* path, IData* data, const char* key);
int ReadItemMetadata(PictureKit::IPictureKit* kit, const char* path, IData* data);

// Writes the item's metadata map into the file just written; 0 when the item
// has none, or when the file is a bitmap, which holds no metadata. With the
// settings: the write of the kit's version 1.1 (single images); without: the
// write of its first version, compressed and not encrypted (stereo pairs).
int WriteItemMetadata(PictureKit::IPictureKit1* kit, const char* path, IData* data, bool compressed, bool encrypted,
                      const char* key);
int WriteItemMetadata(PictureKit::IPictureKit* kit, const char* path, IData* data);

}  // namespace vk
