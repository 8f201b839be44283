// The plug-in under the real component manager, beside CoreTypes: nested
// value objects of CoreTypes are written and rebuilt, their deserializers
// found through the manifests' "serid".
#include "ManagerTestSupport.h"
#include "ScratchFolder.h"

#include <libmanager/LibManager.h>

#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IPlugin.h>
#include <qvl/interfaces/IVariant.h>
#include <qvl/utils/QVLCloneUtils.h>
#include <qvl/utils/QVLSerializerUtils.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace qvl;
using managertest::Exported;
namespace fs = std::filesystem;

TEST(JsonCodecModule, RebuildsCoreTypesValuesUnderTheComponentManager)
{
    // Declared outside the inner block, so the folder with the copied plug-ins outlasts the
    // manager that loads modules from it.
    const qvltest::ScratchFolder scratch("jsoncodec-module");
    const fs::path folder = scratch.Path();
    fs::copy_file(JSONCODEC_PLUGIN, folder / "JsonCodec.qvllib");
    fs::copy_file(CORETYPES_PLUGIN, folder / "CoreTypes.qvllib");
    {
        // The references below are declared after the manager and so are destroyed before it.
        // Objects implemented in the plug-ins are thus released while their manager still exists.
        auto manager = std::make_unique<libmanager::CLibManager>();
        // The path comes first because AddModules looks for modules in it.
        manager->SetModulesPath(folder.string());
        ASSERT_TRUE(manager->AddModules());
        Ref<ISerializerFactory> serializers =
            Exported<ISerializerFactory>(*manager, "com.velquor.general.qvl.SerializerContract/1.0");
        Ref<ICollectionFactory> collections =
            Exported<ICollectionFactory>(*manager, "com.velquor.general.qvl.CollectionContract/1.1");
        Ref<IVariantFactory> variants =
            Exported<IVariantFactory>(*manager, "com.velquor.general.qvl.VariantContract/1.0");
        ASSERT_TRUE(serializers);
        ASSERT_TRUE(collections);
        ASSERT_TRUE(variants);

        Ref<ICollection> outer, inner;
        collections->CreateCollection(outer.OutParam());
        collections->CreateCollection(inner.OutParam());
        // The value built is a collection holding [7] and -3. The nested collection makes the
        // reader find a deserializer for an object inside another, besides the outer one.
        inner->Add(variants->CreateInt(7));
        outer->Add(inner.Get());
        outer->Add(variants->CreateInt(-3));

        Ref<IString> text;
        ASSERT_EQ(QVLSerializerUtils::SerializeToString(outer.Get(), serializers.Get(), text.OutParam()), 0);
        Ref<IObject> rebuilt;
        ASSERT_EQ(QVLSerializerUtils::DeserializeFromString(text.Get(), serializers.Get(), rebuilt.OutParam()), 0)
            << text->GetString();
        Ref<ICollection> list = QueryRef<ICollection>(rebuilt.Get());
        ASSERT_TRUE(list);
        // Checks the order as well as the count: the inner collection must come back at index 0,
        // with the 7 as its own first item.
        ASSERT_EQ(list->GetCount(), 2);
        Ref<ICollection> nested = list->GetItemRef<ICollection>(0);
        ASSERT_TRUE(nested);
        Ref<IVariant> seven = nested->GetItemRef<IVariant>(0);
        ASSERT_TRUE(seven);
        int value = 0;
        EXPECT_EQ(seven->GetInt(&value), 0);
        EXPECT_EQ(value, 7);

        Ref<IObject> copy;
        // The clone must be a different object with the same content. Its address shows the first,
        // and the second is shown by serializing it again: equal text covers the nested collection
        // too, without walking it.
        ASSERT_EQ(CloneSerializable(outer.Get(), serializers.Get(), copy.OutParam()), 0);
        EXPECT_NE(copy.Get(), static_cast<IObject*>(outer.Get()));
        Ref<IString> copyText;
        QVLSerializerUtils::SerializeToString(copy.Get(), serializers.Get(), copyText.OutParam());
        EXPECT_STREQ(copyText->GetString(), text->GetString());
    }
}
