// Feeds arbitrary bytes to the "exd1" parser and reads every accepted entry
// through every getter, the way data from an image file is read.
#include "ExDataSerializerImpl.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size heap copy, so that any read past the block is caught.
    std::vector<uint8_t> block(data, data + size);
    ExDataSerializerImpl* c = new ExDataSerializerImpl();
    c->AddRef();
    c->SetIntType1(0x10, 1);
    if (c->Parse(block.data(), static_cast<uint32_t>(block.size()))) {
        for (int pass = 0; pass < 2; ++pass) {
            for (uint32_t i = 0; i < c->GetCount(); ++i) {
                const uint32_t id = c->GetIdAt(i);
                uint8_t out[64];
                int32_t n;
                float f;
                double d;
                const char* text = nullptr;
                const void* raw = nullptr;
                uint32_t length = 0;
                c->GetBlock16(id, out);
                c->GetBlock24(id, out);
                c->GetBlock64(id, out);
                c->GetIntType1(id, &n);
                c->GetIntType2(id, &n);
                c->GetFloat(id, &f);
                c->GetDouble(id, &d);
                if (c->GetString(id, &text))
                    (void)std::strlen(text);
                if (c->GetData(id, c->GetTypeAt(i), &raw, &length) && length > 0)
                    (void)static_cast<const volatile uint8_t*>(raw)[length - 1];
            }
            uint32_t total = 0;
            if (c->Write(nullptr, &total)) {
                std::vector<uint8_t> written(total);
                if (c->Write(written.data(), &total)) {
                    ExDataSerializerImpl* again = new ExDataSerializerImpl();
                    again->AddRef();
                    if (!again->Parse(written.data(), static_cast<uint32_t>(written.size())))
                        __builtin_trap();  // what we write we must read back
                    again->Release();
                }
            }
            // Second pass reads from the container's own copy.
            c->TakeOwnership();
            std::memset(block.data(), 0xA5, block.size());
        }
    }
    c->Release();
    return 0;
}
