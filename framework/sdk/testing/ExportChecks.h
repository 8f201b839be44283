// What the component manager relies on of a plug-in library's GetExport.
#pragma once

#include <qvl/interfaces/IObject.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <initializer_list>

namespace qvltest {

// Each export gives one and the same object on every call, with a reference
// more each time; an identifier that is no export, and a null result, give -1.
inline void ExpectOneObjectPerExport(void* handle, std::initializer_list<const char*> ids,
                                     std::initializer_list<const char*> notExports)
{
    using GetExportFn = int (*)(const char*, qvl::IObject**);
    auto getExport = reinterpret_cast<GetExportFn>(dlsym(handle, "GetExport"));
    ASSERT_NE(getExport, nullptr);
    for (const char* id : ids) {
        qvl::IObject* first = nullptr;
        qvl::IObject* second = nullptr;
        ASSERT_EQ(getExport(id, &first), 0) << id;
        ASSERT_NE(first, nullptr) << id;
        const int32_t references = first->GetRefCount();
        ASSERT_EQ(getExport(id, &second), 0) << id;
        EXPECT_EQ(second, first) << id;
        EXPECT_EQ(first->GetRefCount(), references + 1) << id;
        second->Release();
        first->Release();
    }
    for (const char* id : notExports) {
        auto* out = reinterpret_cast<qvl::IObject*>(0x1);
        EXPECT_EQ(getExport(id, &out), -1) << id;
        EXPECT_EQ(out, nullptr) << id;
    }
    EXPECT_EQ(getExport(*ids.begin(), nullptr), -1);
}

}  // namespace qvltest
