// The CoreTypes library as the component manager sees it: loaded by path,
// asked for its exports by identifier.
#include "TestSupport.h"

#include <qvl/interfaces/IImage.h>
#include <qvl/interfaces/ILogger.h>
#include <qvl/interfaces/IMap.h>
#include <qvl/interfaces/ISimpleMap.h>

#include <dlfcn.h>

using namespace qvl;
using namespace coretest;

namespace {

using GetExportFn = int (*)(const char*, IObject**);

struct Library {
    void* handle = nullptr;
    GetExportFn getExport = nullptr;
    std::string printed;
};

// Loaded once for the whole test program, as the manager does.
Library& CoreTypes()
{
    static Library library = [] {
        Library lib;
        const std::string path = std::string(QVL_PLUGIN_DIR) + "/CoreTypes.qvllib";
        lib.printed = Captured([&] { lib.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); });
        if (lib.handle != nullptr)
            lib.getExport = reinterpret_cast<GetExportFn>(dlsym(lib.handle, "GetExport"));
        return lib;
    }();
    return library;
}

}  // namespace

TEST(CoreTypesModule, ExportsEveryObjectUnderItsIdentifier)
{
    Library& lib = CoreTypes();
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    ASSERT_NE(lib.getExport, nullptr);
    EXPECT_EQ(lib.printed, "PlugDLL created\n");

    const struct {
        const char* id;
        const char* iid;
    } exports[] = {
        {"com.velquor.general.qvl.GenericStringImplementation/1.0", IStringFactory::IID()},
        {"com.velquor.general.qvl.GenericVariantImplementation/1.1", IVariantFactory::IID()},
        {"com.velquor.general.qvl.GenericMapImplementation/1.1", IMapFactory::IID()},
        {"com.velquor.general.qvl.GenericSimpleMapImplementation/1.1", IFactory::IID()},
        {"com.velquor.general.qvl.GenericCollectionImplementation/1.1",
         "com.velquor.general.qvl.ICollectionFactory/1.0"},
        {"com.velquor.general.qvl.GenericImageImplementation/1.0", IImageFactory::IID()},
        {"com.velquor.general.qvl.BasicLogger/1.0", ILogger::IID()},
        {"com.velquor.general.qvl.GenericVariantArrayImplementation/1.0", IFactory::IID()},
        {"com.velquor.general.qvl.GenericNamedVariantImplementation/1.0", INamedVariantFactory::IID()},
    };
    for (auto& e : exports) {
        Ref<IObject> first, second;
        ASSERT_EQ(lib.getExport(e.id, first.OutParam()), 0) << e.id;
        ASSERT_EQ(lib.getExport(e.id, second.OutParam()), 0) << e.id;
        EXPECT_EQ(first.Get(), second.Get()) << e.id;
        void* part = nullptr;
        EXPECT_EQ(first->QueryInterface(e.iid, &part), 0) << e.id;
        if (part != nullptr)
            static_cast<IObjectBase*>(part)->Release();
    }
    const struct {
        const char* id;
    } refused[] = {
        {"com.velquor.general.qvl.GenericMapImplementation/1.0"}, {"com.velquor.general.qvl.basiclogger/1.0"}, {""}};
    for (auto& r : refused) {
        IObject* out = reinterpret_cast<IObject*>(0x1);
        EXPECT_EQ(lib.getExport(r.id, &out), -1) << r.id;
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(lib.getExport("com.velquor.general.qvl.BasicLogger/1.0", nullptr), -1);
}

TEST(CoreTypesModule, ObjectsFromTheLibraryWork)
{
    Library& lib = CoreTypes();
    ASSERT_NE(lib.getExport, nullptr);
    Ref<IObject> object;
    lib.getExport("com.velquor.general.qvl.GenericSimpleMapImplementation/1.1", object.OutParam());
    Ref<ISimpleMap5> map = QueryRef<IFactory>(object.Get())->CreateRef<ISimpleMap5>();
    ASSERT_TRUE(map);
    map->SetDouble("k", 0.25);
    double back = 0;
    EXPECT_EQ(map->GetDouble("k", &back), 0);
    EXPECT_EQ(back, 0.25);

    lib.getExport("com.velquor.general.qvl.GenericImageImplementation/1.0", object.OutParam());
    Ref<IImage> image;
    EXPECT_EQ(QueryRef<IImageFactory>(object.Get())->CreateImage(2, 2, IF_BGR, IR_8U, IO_TOPLEFT, image.OutParam()), 0);
    image->LockForWrite();
    EXPECT_EQ(image->ConvertFormat(IF_RGB), 0);
    image->Unlock();

    lib.getExport("com.velquor.general.qvl.BasicLogger/1.0", object.OutParam());
    Ref<ILogger> logger = QueryRef<ILogger>(object.Get());
    const std::string printed =
        Captured([&] { logger->Log("Main", 4, "src", nullptr, nullptr, 0, "from the library"); });
    EXPECT_NE(printed.find(" WARN  [src] from the library\n"), std::string::npos) << printed;
}
