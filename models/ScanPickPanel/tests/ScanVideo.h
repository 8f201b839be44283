// A scan recorded as a video: frames of 4 x 4 pixels, frame i recorded the
// stage at dX = 4 i and dY = 1, unless the test gives the frame other values.
#pragma once

#include <ImageFactory.h>
#include <SimpleMapFactory.h>
#include <VideoData.h>

#include <map>
#include <string>

namespace scanpicktest {

class ScanVideo : public clipsource::CVideoData {
public:
    explicit ScanVideo(int frames) : m_frames(frames) {}
    int GetFrameCount() override { return m_frames; }
    int GetFrameSize(int* w, int* h) override
    {
        *w = *h = 4;
        return 1;
    }
    int getColorDataInternal(unsigned, qvl::IConstImage** out) override
    {
        qvl::Ref<qvl::ImageFactory> factory;
        qvl::ImageFactory::GetInstance(&factory);
        qvl::Ref<qvl::IImage> image;
        factory->CreateImage(4, 4, qvl::IF_RGBA, qvl::IR_8U, qvl::IO_TOPLEFT, image.OutParam());
        return factory->ToConstImage(image.Get(), out);
    }
    int getRawDataInternal(unsigned index, qvl::IConstImage** out) override { return getColorDataInternal(index, out); }
    int GetFrameMetadataInternal(unsigned index, qvl::ISimpleMap** out) override
    {
        qvl::Ref<qvl::CSimpleMapFactory> maps;
        qvl::CSimpleMapFactory::GetInstance(&maps);
        qvl::Ref<qvl::IObject> created;
        maps->CreateObject(created.OutParam());
        qvl::Ref<qvl::ISimpleMap> map = qvl::QueryRef<qvl::ISimpleMap>(created);
        const auto given = recorded.find(index);
        if (given == recorded.end()) {
            map->SetDouble("VK/1.0\\Motors\\dX", 4.0 * index);
            map->SetDouble("VK/1.0\\Motors\\dY", 1.0);
        } else {
            for (const auto& [key, value] : given->second)
                map->SetDouble(key.c_str(), value);
        }
        *out = map.Detach();
        return 0;
    }

    // Frame -> the values it recorded in place of the usual stage position.
    std::map<unsigned, std::map<std::string, double>> recorded;

private:
    int m_frames;
};

}  // namespace scanpicktest
