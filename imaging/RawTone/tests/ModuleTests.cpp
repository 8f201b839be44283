// RawTone under the real component manager: its exports and their manifest
// metadata, its converters stored and rebuilt through the JSON serializer,
// stored forms that no table can be built from, and 16-bit pictures made by
// python3 opened through the picture loader, which shows them through the
// default converter; and RawToneConvert on the same pictures.
#include "StandaloneConverters.h"

#include <ManagerTestSupport.h>
#include <libmanager/Records.h>
#include <ScratchFolder.h>
#include <ShellAndFiles.h>

#include <vk/IData.h>
#include <vk/ILoaders.h>
#include <vk/IPictureData.h>
#include <vk/server/IRAWPictureData.h>

#include <qvl/interfaces/IPlugin.h>
#include <qvl/utils/QVLSerializerUtils.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using qvl::Ref;

namespace {

// The contract all the converters are exported under. Factory searches it, and the export test
// counts its entries, so one name serves both the lookup and the count.
constexpr const char* kConverters = "com.velquor.vk.RawConverterContract/1.0";

// The state is static: one manager with one set of loaded plugins and one folder of pictures
// serves the whole suite. The tests only read the pictures and the sums, and they make their own
// converters, so they do not depend on the order they run in. A test that altered the manager or a
// picture would change what later tests see.
class RawToneModule : public testing::Test {
protected:
    // The order matters: the plugin files must lie in the folder before AddModules looks there,
    // and the pictures must be written before their sums can be read. A failed ASSERT returns from
    // this function at once, so whatever comes after it stays unset.
    static void SetUpTestSuite()
    {
        scratch = std::make_unique<qvltest::ScratchFolder>("rawtone-module");
        const fs::path plugins = fs::path(qvltest::Env("QVL_BIN_DIR")) / "plugins";
        modules = scratch->Path() / "plugins";
        fs::create_directories(modules);
        // These seven plugins alone are copied, so the manager works with a known set and not with
        // whatever else the build put beside them. This form of copy_file throws when a file is
        // missing, so a plugin that was not built shows up here.
        for (const char* plugin :
             {"CoreTypes", "JsonCodec", "BufferPool", "FramePile", "RawTone", "PictureKit", "PictureData"})
            fs::copy_file(plugins / (std::string(plugin) + ".qvllib"), modules / (std::string(plugin) + ".qvllib"));
        manager = new libmanager::CLibManager;
        manager->SetModulesPath(modules.string());
        // As FacetDesk's wiring file says: the pool fulfils the image
        // contract too, and single imports of it take the generic factory.
        libmanager::Restriction generic;
        generic.id = "com.velquor.general.qvl.GenericImageImplementation/1.0";
        manager->SetImportRestriction("com.velquor.general.qvl.ImageContract/1.0", generic);
        ASSERT_TRUE(manager->AddModules());

        pictures = scratch->Path() / "pictures";
        fs::create_directories(pictures);
        const qvltest::CommandResult made = qvltest::RunCommand("/usr/bin/python3 '" + qvltest::Env("QVL_TEST_DATA") +
                                                                "/raw_fixtures.py' '" + pictures.string() + "'");
        ASSERT_EQ(0, made.exitCode) << made.output;
        // The script's output is read as pairs of a file name and a sample sum, parted by white
        // space. Reading ends at the first pair that does not parse, so a file name with a blank
        // in it would break the pairing. SixteenBitPicturesOpenThroughTheDefaultConverter compares
        // these sums with what the loader read.
        std::istringstream lines(made.output);
        std::string name;
        unsigned long long sum;
        while (lines >> name >> sum)
            sums[name] = sum;
    }
    // The manager goes first, because the plugins it loaded are files below the scratch folder.
    // Deleting it is harmless even when the set-up stopped before making one, since the pointer
    // then is still null.
    static void TearDownTestSuite()
    {
        delete manager;
        manager = nullptr;
        scratch.reset();
    }

    // The factory of the export with this display name.
    static Ref<qvl::IFactory> Factory(const std::string& dispname)
    {
        // Walks the proxies and takes the first whose "dispname" matches letter by letter; a proxy
        // without that entry is passed over. With no match the result is an empty Ref. Several
        // tests call through the result without a check, so they must pass one of the five names
        // in the export test.
        qvl::ICollection* proxies = manager->GetExportProxy(kConverters, false);
        for (int i = 0; proxies != nullptr && i < proxies->GetCount(); ++i) {
            Ref<qvl::IExportProxy> proxy = proxies->GetItemRef<qvl::IExportProxy>(i);
            const char* name = proxy ? proxy->GetMetadataValue("dispname") : nullptr;
            if (name == nullptr || dispname != name)
                continue;
            Ref<qvl::IObject> object;
            // The exported object is the factory, not a converter. Each CreateRef on it makes a
            // new converter with default settings.
            proxy->GetObject(object.OutParam());
            return qvl::QueryRef<qvl::IFactory>(object.Get());
        }
        return {};
    }
    // Stored and Rebuilt both take their serializer from here, so a form is read back by the same
    // format that wrote it.
    static Ref<qvl::ISerializerFactory> Json()
    {
        return managertest::Exported<qvl::ISerializerFactory>(*manager,
                                                              "com.velquor.serializers.JSONSerializerContract/1.0");
    }
    // A failure to serialize is recorded but does not stop the test; the caller then gets an empty
    // string or whatever text was produced.
    static std::string Stored(qvl::IObject* converter)
    {
        Ref<qvl::IString> text;
        EXPECT_EQ(0, QVLSerializerUtils::SerializeToString(converter, Json().Get(), text.OutParam()));
        return text ? text->GetString() : "";
    }
    // Unlike Stored, this does not judge the outcome, because some tests expect a refusal. A
    // refused form is seen as an empty Ref, and the status is there for callers that pass a place
    // for it.
    static Ref<qvl::IObject> Rebuilt(const std::string& text, int* status = nullptr)
    {
        Ref<qvl::IStringFactory> strings =
            managertest::Exported<qvl::IStringFactory>(*manager, "com.velquor.general.qvl.StringContract/1.0");
        Ref<qvl::IString> s;
        strings->CreateString(text.c_str(), s.OutParam());
        Ref<qvl::IObject> object;
        const int result = QVLSerializerUtils::DeserializeFromString(s.Get(), Json().Get(), object.OutParam());
        if (status != nullptr)
            *status = result;
        return object;
    }

    // Held by pointer so that TearDownTestSuite can end its life at a chosen moment, after the
    // manager, and not at program exit.
    static inline std::unique_ptr<qvltest::ScratchFolder> scratch;
    static inline fs::path modules, pictures;
    // Picture file name to the sum of its samples, as reported by the script that wrote the
    // picture.
    static inline std::map<std::string, unsigned long long> sums;
    // Owned by the fixture: made in SetUpTestSuite and deleted in TearDownTestSuite. The tests
    // borrow it.
    static inline libmanager::CLibManager* manager = nullptr;
};

// The loop finds each expected export by its display name, and the count of five rules out a sixth
// the loop would not notice. Together they pin the exact set.
TEST_F(RawToneModule, ExportsFiveFactoriesWithTheirManifestMetadata)
{
    struct Export {
        const char* id;
        const char* dispname;
        const char* serid;
        const char* priority;
    };
    // The ids are compared letter by letter, including the spelling "GammaConstrast", which
    // differs from the display name "Gamma+Contrast". Priorities are strings because metadata
    // values are handed out as text.
    const std::vector<Export> expected = {
        {"com.velquor.vk.LinearRawConverterAlgorithm/1.0", "Linear",
         "com.velquor.vk.LinearRawConverterAlgorithmFormat/1.0", "0"},
        {"com.velquor.vk.SrgbRawConverterAlgorithm/1.0", "sRGB", "com.velquor.vk.SrgbRawConverterAlgorithmFormat/1.0",
         "2"},
        {"com.velquor.vk.GammaRawConverterAlgorithm/1.0", "Gamma",
         "com.velquor.vk.GammaRawConverterAlgorithmFormat/1.0", "4"},
        {"com.velquor.vk.GammaConstrastRawConverterAlgorithm/1.0", "Gamma+Contrast",
         "com.velquor.vk.GammaConstrastRawConverterAlgorithmFormat/1.0", "6"},
        {"com.velquor.vk.GammaCurvesRawConverterAlgorithm/1.0", "Gamma+Curves",
         "com.velquor.vk.GammaCurvesRawConverterAlgorithmFormat/1.0", "8"},
    };
    qvl::ICollection* proxies = manager->GetExportProxy(kConverters, false);
    ASSERT_NE(nullptr, proxies);
    ASSERT_EQ(5, proxies->GetCount());
    for (const Export& e : expected) {
        Ref<qvl::IFactory> factory = Factory(e.dispname);
        ASSERT_TRUE(factory) << e.dispname;
        // The factory is also what reads stored forms back, so the format id is asked of it and
        // not of a converter.
        Ref<qvl::IDeserializable> format = qvl::QueryRef<qvl::IDeserializable>(factory.Get());
        Ref<qvl::IString> serid;
        ASSERT_EQ(0, format->GetFormatId(serid.OutParam()));
        EXPECT_STREQ(e.serid, serid->GetString());
        // The converter reaches its factory's metadata.
        Ref<qvl::IPluginRelated> made = factory->CreateRef<qvl::IPluginRelated>();
        ASSERT_TRUE(made) << e.dispname;
        Ref<qvl::IQVLPlugin> plugin;
        ASSERT_EQ(0, made->GetPlugin(plugin.OutParam()));
        Ref<qvl::IString> priority, id;
        plugin->GetMetadata("priority", priority.OutParam());
        plugin->GetMetadata("id", id.OutParam());
        EXPECT_STREQ(e.priority, priority->GetString());
        EXPECT_STREQ(e.id, id->GetString());
        // Two converters of one factory are two objects.
        EXPECT_NE(made.Get(), factory->CreateRef<qvl::IPluginRelated>().Get());
        // A factory is not a converter: asking it for the converter interface must fail with -3
        // instead of handing out some object.
        void* none = nullptr;
        EXPECT_EQ(-3, factory->QueryInterface(vk::IRawConverterAlgorithm::IID(), &none));
        // The table interface has its first version only.
        EXPECT_EQ(-3, made->QueryInterface("com.velquor.vk.ILutConverterAlgorithm/1.1", &none)) << e.dispname;
    }

    // The entry point itself, as the manager calls it.
    void* library = dlopen((modules / "RawTone.qvllib").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    // RTLD_NOLOAD makes dlopen return a handle only for a library that is already in the process.
    // A handle that is not null therefore shows that the manager has loaded the plugin from this
    // very path, and the calls below reach that same copy.
    ASSERT_NE(nullptr, library);
    // dlsym returns an untyped address, so nothing checks this signature against the plugin's. If
    // the entry point changes its parameters, this cast must change with it.
    auto getExport = reinterpret_cast<int (*)(const char*, qvl::IObject**)>(dlsym(library, "GetExport"));
    ASSERT_NE(nullptr, getExport);
    qvl::IObject* object = nullptr;
    ASSERT_EQ(0, getExport("com.velquor.vk.GammaRawConverterAlgorithm/1.0", &object));
    EXPECT_TRUE(qvl::QueryRef<qvl::IFactory>(object));
    // The entry point hands over a reference through a raw pointer, so it is given back by hand.
    // The Ref made by QueryRef in the check above took care only of its own.
    object->Release();
    // The pointer starts as a value that is neither null nor an object, so the null check below
    // passes only if the entry point clears it on failure. The id differs from a real one in
    // letter case alone, which shows that the match is case sensitive.
    object = reinterpret_cast<qvl::IObject*>(1);
    EXPECT_EQ(-1, getExport("com.velquor.vk.gammarawconverteralgorithm/1.0", &object));
    EXPECT_EQ(nullptr, object);
    // Gives back only the reference dlopen added; the manager's own hold keeps the plugin loaded
    // for the tests that follow.
    dlclose(library);
}

TEST_F(RawToneModule, ConvertersAreStoredAndRebuiltThroughJson)
{
    // Each value is set to something chosen by the test, stored, and read from a second object.
    // Settings that were not written to the text would come back as defaults and fail the
    // comparison.
    Ref<vk::IGammaRawConverterAlgorithm1> gamma = Factory("Gamma")->CreateRef<vk::IGammaRawConverterAlgorithm1>();
    gamma->SetGamma(2.2);
    gamma->SetBlackPointFraction(0.05);
    gamma->SetWhitePoint(0.9);
    // The colour space and the table size belong to other interfaces of the same object, so they
    // are reached by a query. The stored form has to cover what was set through all of them.
    qvl::QueryRef<vk::IColorPlaneBasedConverterAlgorithm>(gamma.Get())->SetTargetColorSpace(vk::RAW_COLORSPACE_HSV);
    qvl::QueryRef<vk::ILutConverterAlgorithm>(gamma.Get())->SetLutSize(33);
    const std::string text = Stored(gamma.Get());
    Ref<vk::IGammaRawConverterAlgorithm1> back = qvl::QueryRef<vk::IGammaRawConverterAlgorithm1>(Rebuilt(text).Get());
    ASSERT_TRUE(back) << text;
    double value = 0;
    back->GetGamma(&value);
    // The comparison is exact on purpose. 2.2 has no exact binary form, so it comes back equal
    // only if the text carries enough digits to name the same double again.
    EXPECT_EQ(2.2, value);
    back->GetWhitePoint(&value);
    EXPECT_EQ(0.9, value);
    // Starting values that differ from the expected ones, so a getter that writes nothing cannot
    // pass.
    int code = -1, levels = 0;
    qvl::QueryRef<vk::IColorPlaneBasedConverterAlgorithm>(back.Get())->GetTargetColorSpace(&code);
    qvl::QueryRef<vk::ILutConverterAlgorithm>(back.Get())->GetLutSize(&levels);
    EXPECT_EQ(vk::RAW_COLORSPACE_HSV, code);
    EXPECT_EQ(33, levels);

    // Linear has no table, and its bit depth is the setting tested here. The stored forms of the
    // table converters refuse depths such as 40 or 64, as StoredFormsThatMakeNoTableAreRefused
    // shows, while Linear takes 64 below.
    Ref<vk::IRawConverterAlgorithm1> linear = Factory("Linear")->CreateRef<vk::IRawConverterAlgorithm1>();
    linear->SetBits(10);
    Ref<vk::IRawConverterAlgorithm1> linearBack =
        qvl::QueryRef<vk::IRawConverterAlgorithm1>(Rebuilt(Stored(linear.Get())).Get());
    ASSERT_TRUE(linearBack);
    int bits = 0;
    linearBack->GetBits(&bits);
    EXPECT_EQ(10, bits);
    // The bit shift has no depth it cannot take, so any stored depth is read back.
    linear->SetBits(64);
    linearBack = qvl::QueryRef<vk::IRawConverterAlgorithm1>(Rebuilt(Stored(linear.Get())).Get());
    ASSERT_TRUE(linearBack);
    linearBack->GetBits(&bits);
    EXPECT_EQ(64, bits);

    Ref<vk::IGammaCurvesRAWConverterAlgorithm> curves =
        Factory("Gamma+Curves")->CreateRef<vk::IGammaCurvesRAWConverterAlgorithm>();
    // 0.125 is a power of two, so it is exact both as a double and in decimal text.
    curves->SetMidtones(0.125);
    Ref<vk::IGammaCurvesRAWConverterAlgorithm> curvesBack =
        qvl::QueryRef<vk::IGammaCurvesRAWConverterAlgorithm>(Rebuilt(Stored(curves.Get())).Get());
    ASSERT_TRUE(curvesBack);
    curvesBack->GetMidtones(&value);
    EXPECT_EQ(0.125, value);
}

// The object face of a converter seen through interface I.
template <class I>
qvl::IObject* FaceOf(qvl::IObject* converter)
{
    return static_cast<qvl::IObject*>(qvl::QueryRef<I>(converter).Get());
}

// Asking for an interface would succeed whichever face came back, so only the address can tell
// which one the rebuilding handed out. The test compares it with the address reached through the
// expected interface.
TEST_F(RawToneModule, RebuiltConvertersComeAsTheInterfaceTheirClassHandsOut)
{
    // Pairs each display name with the FaceOf instance for its expected interface. The instances
    // share one function type, which lets them sit in one list although the interfaces differ.
    const std::vector<std::pair<const char*, qvl::IObject* (*)(qvl::IObject*)>> cases = {
        {"Linear", FaceOf<qvl::IPluginRelated>}, {"sRGB", FaceOf<vk::ILutConverterAlgorithm>},
        {"Gamma", FaceOf<qvl::IObject>},         {"Gamma+Contrast", FaceOf<vk::IGammaContrastRAWConverterAlgorithm>},
        {"Gamma+Curves", FaceOf<qvl::IObject>},
    };
    for (const auto& [dispname, face] : cases) {
        Ref<qvl::IObject> back = Rebuilt(Stored(Factory(dispname)->CreateRef<qvl::IObject>().Get()));
        ASSERT_TRUE(back) << dispname;
        EXPECT_EQ(face(back.Get()), back.Get()) << dispname;
    }
}

// The stored form with one member's number replaced.
std::string WithMember(const std::string& text, const std::string& member, const std::string& value)
{
    // The quotes around the name keep a member from matching inside a longer one. For "Levels" and
    // "1", a text holding "Levels": 200 becomes "Levels":1 and the rest stays as it was. A text
    // without the member comes back unchanged, which callers catch by comparing the two.
    const std::regex number("\"" + member + "\"\\s*:\\s*[-0-9.eE+]+");
    return std::regex_replace(text, number, "\"" + member + "\":" + value);
}

// Every case starts from the stored form of a default converter and changes one number in it, so a
// refusal can only come from that number.
TEST_F(RawToneModule, StoredFormsThatMakeNoTableAreRefused)
{
    struct Case {
        const char* converter;
        const char* member;
        const char* value;
    };
    // The cases cover values below, at and above what a table can be built from. The largest
    // count, 2000000000 levels, would need 8 GB for its int32_t values alone, so it has to be
    // turned down and not tried.
    const std::vector<Case> cases = {
        {"Gamma", "Levels", "1"},
        {"Gamma", "Levels", "-5"},
        {"Gamma", "Levels", "2000000000"},
        {"Gamma", "Bits", "40"},
        {"Gamma", "Bits", "0"},
        {"Gamma", "TargetColorSpace", "9"},
        {"Gamma", "TargetColorSpace", "0"},
        {"sRGB", "Levels", "1"},
        {"sRGB", "Bits", "64"},
        {"sRGB", "TargetColorSpace", "7"},
        {"Gamma+Contrast", "Levels", "0"},
        {"Gamma+Curves", "Bits", "32"},
    };
    for (const Case& c : cases) {
        const std::string text = Stored(Factory(c.converter)->CreateRef<qvl::IObject>().Get());
        const std::string changed = WithMember(text, c.member, c.value);
        // Without this check a misspelt member would leave the text as it was, and the test would
        // be looking at an ordinary valid form.
        ASSERT_NE(text, changed) << c.converter << " " << c.member << " in " << text;
        // Starts at 0 so that the check for a negative status passes only when rebuilding really
        // reported an error.
        int status = 0;
        EXPECT_FALSE(Rebuilt(changed, &status)) << c.converter << " " << c.member << " " << c.value;
        EXPECT_LT(status, 0) << changed;
    }
}

TEST_F(RawToneModule, AStoredSrgbCurveIsRebuiltWhateverItsGammaAndPoints)
{
    // The sRGB curve has a value for every gamma and every pair of points:
    // equal points put every entry above the black point at the top, and a
    // gamma of 0 leaves only the linear segment near black and the last
    // entry above 0.
    struct Case {
        const char* member;
        const char* value;
        std::vector<std::pair<int, int>> expected;  // index, value
    };
    // Each case lists just a few entries of the table: the ends, and points in between where the
    // changed member shows its effect.
    const std::vector<Case> cases = {
        {"WhitePoint", "0", {{0, 0}, {1, 65534}, {100, 65534}, {199, 65534}}},
        {"Gamma", "0", {{0, 0}, {1, 21}, {100, 0}, {199, 65534}}},
        {"Gamma", "-2.5", {{0, 0}, {1, 21}, {199, 65534}}},
    };
    const std::string text = Stored(Factory("sRGB")->CreateRef<qvl::IObject>().Get());
    for (const Case& c : cases) {
        const std::string changed = WithMember(text, c.member, c.value);
        ASSERT_NE(text, changed) << c.member << " in " << text;
        // Starts at -1, so the later comparison with 0 shows that rebuilding reported success and
        // did not just leave the value alone.
        int status = -1;
        Ref<vk::ILutConverterAlgorithm> lut =
            qvl::QueryRef<vk::ILutConverterAlgorithm>(Rebuilt(changed, &status).Get());
        ASSERT_TRUE(lut) << changed;
        EXPECT_EQ(0, status);
        int n = 0;
        // The entries are borrowed and not freed here, so lut must be held for as long as they are
        // read.
        const int32_t* values = nullptr;
        lut->GetLutSize(&n);
        lut->GetLutValues(&values);
        // The cases read up to index 199, so a table of any other size has to stop the test before
        // the loop indexes past its end.
        ASSERT_EQ(200, n);
        for (const auto& [index, value] : c.expected)
            EXPECT_EQ(value, values[index]) << c.member << " " << c.value << " at " << index;
    }
}

// The entries of a converter's table.
std::vector<int32_t> TableOf(qvl::IObject* converter)
{
    // Copies the entries, so the result can be compared after the converter is gone. An object
    // without a table, a failed getter and a null pointer all give an empty vector, which callers
    // must tell apart from a real match.
    Ref<vk::ILutConverterAlgorithm> lut = qvl::QueryRef<vk::ILutConverterAlgorithm>(converter);
    int n = 0;
    const int32_t* values = nullptr;
    if (!lut || lut->GetLutSize(&n) < 0 || lut->GetLutValues(&values) < 0 || values == nullptr)
        return {};
    return std::vector<int32_t>(values, values + n);
}

TEST_F(RawToneModule, AStoredGammaFamilyCurveIsRebuiltWhateverItsGammaAndPoints)
{
    // A gamma of 0 or below and equal black and white points are rejected
    // nowhere: a stored form with them rebuilds the converter the setters
    // would give.
    struct Case {
        const char* converter;
        const char* member;
        const char* value;
        // Does through the setter what the changed text does through the stored form. The two
        // converters must then have equal tables.
        std::function<void(qvl::IObject*)> set;
    };
    // Makes a setter for a given gamma. The inner lambda captures g by value, since the outer
    // parameter is gone by the time the test calls it.
    const auto gamma = [](double g) {
        return [g](qvl::IObject* c) { qvl::QueryRef<vk::IGammaRawConverterAlgorithm>(c)->SetGamma(g); };
    };
    const std::vector<Case> cases = {
        {"Gamma", "Gamma", "0", gamma(0)},
        {"Gamma", "Gamma", "-2.5", gamma(-2.5)},
        {"Gamma", "WhitePoint", "0.03",
         [](qvl::IObject* c) { qvl::QueryRef<vk::IGammaRawConverterAlgorithm1>(c)->SetWhitePoint(0.03); }},
        {"Gamma+Contrast", "Gamma", "0", gamma(0)},
        {"Gamma+Curves", "Gamma", "-1", gamma(-1)},
    };
    for (const Case& c : cases) {
        const std::string text = Stored(Factory(c.converter)->CreateRef<qvl::IObject>().Get());
        const std::string changed = WithMember(text, c.member, c.value);
        ASSERT_NE(text, changed) << c.converter << " " << c.member << " in " << text;
        int status = -1;
        Ref<qvl::IObject> back = Rebuilt(changed, &status);
        ASSERT_TRUE(back) << changed;
        EXPECT_EQ(0, status);
        // A fresh converter with default settings, so that apart from the one setter call it
        // matches the default form the text was made from.
        Ref<qvl::IObject> set = Factory(c.converter)->CreateRef<qvl::IObject>();
        c.set(set.Get());
        EXPECT_EQ(TableOf(back.Get()), TableOf(set.Get())) << c.converter << " " << c.member << " " << c.value;
        // Two empty tables would also compare equal, so this makes sure the comparison above was
        // between real entries.
        EXPECT_FALSE(TableOf(back.Get()).empty()) << c.converter;
    }
}

// The display image of a 16-bit picture opened through the picture loader.
struct Opened {
    // Each member stays empty when the loaded data does not offer the interface it comes from, so
    // a test checks them before use. The references keep the images and the converter alive after
    // the data object itself has been let go.
    Ref<qvl::IConstImage> raw, shown;
    Ref<vk::IRawConverterAlgorithm> converter;
};

Opened Open(libmanager::CLibManager& manager, const fs::path& path)
{
    Opened opened;
    Ref<vk::IDataLoader2> loader =
        managertest::Exported<vk::IDataLoader2>(manager, "com.velquor.vk.DataLoaderContract/2.0");
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and an empty result is returned by hand.
    EXPECT_TRUE(loader);
    if (!loader)
        return opened;
    Ref<vk::IData> data;
    EXPECT_EQ(0, loader->LoadData(path.c_str(), data.OutParam())) << path;
    // Three separate queries, because the shown image, the raw image and the converter are offered
    // by three interfaces of the same data object. One that is missing does not keep the others
    // from being filled.
    if (Ref<vk::IPictureData> picture = qvl::QueryRef<vk::IPictureData>(data.Get()))
        picture->GetImage(opened.shown.OutParam());
    if (Ref<vk::server::IRAWPictureData> raw = qvl::QueryRef<vk::server::IRAWPictureData>(data.Get()))
        raw->GetRawImage(opened.raw.OutParam());
    if (Ref<vk::server::IImagePipeline> pipeline = qvl::QueryRef<vk::server::IImagePipeline>(data.Get()))
        pipeline->GetRawConverter(opened.converter.OutParam());
    return opened;
}

unsigned long long SampleSum(qvl::IConstImage* image, bool wide)
{
    // The cast comes first so that the product is computed in size_t and not in int. The loop then
    // runs straight through the data without looking at the stride, so the rows must follow one
    // another without padding.
    const size_t n = static_cast<size_t>(image->GetWidth()) * image->GetHeight() *
                     qvl::GetImageFormatChannelsCount(image->GetFormat());
    // wide must match the image: true reads 16-bit samples, false 8-bit ones. The caller passes
    // true for the raw image and false for the shown one.
    unsigned long long sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum +=
            wide ? static_cast<const uint16_t*>(image->GetData())[i] : static_cast<const uint8_t*>(image->GetData())[i];
    return sum;
}

TEST_F(RawToneModule, SixteenBitPicturesOpenThroughTheDefaultConverter)
{
    for (const char* name : {"grey16.png", "grey16.tif", "rgb16.png", "rgb16.tif"}) {
        const Opened opened = Open(*manager, pictures / name);
        ASSERT_TRUE(opened.raw) << name;
        ASSERT_TRUE(opened.shown) << name << ": no picture to show";
        // The loader reads grey pictures into all three channels.
        const bool grey = std::string(name).rfind("grey", 0) == 0;
        // The script counts each grey sample once, but the loaded image holds it once per channel.
        // With three channels the expected sum is three times the script's; for colour pictures
        // the factor is 1.
        const int copies = grey ? qvl::GetImageFormatChannelsCount(opened.raw->GetFormat()) : 1;
        EXPECT_EQ(sums[name] * copies, SampleSum(opened.raw.Get(), true)) << name;
        // The Gamma converter is the default.
        EXPECT_TRUE(qvl::QueryRef<vk::IGammaRawConverterAlgorithm1>(opened.converter.Get())) << name;
        EXPECT_EQ(qvl::IR_8U, opened.shown->GetRepres());
        EXPECT_EQ(opened.raw->GetWidth(), opened.shown->GetWidth());
        EXPECT_EQ(opened.raw->GetFormat(), opened.shown->GetFormat());
        // What is shown is the Gamma conversion of the samples, not black.
        Ref<vk::IRawConverterAlgorithm2> reference = rawtone::MakeConverter("Gamma");
        // The reference converter comes from MakeConverter and not from the manager, so the
        // picture loader's result is checked against a conversion that went through neither the
        // loader nor the pipeline.
        Ref<qvl::IConstImage> expected;
        ASSERT_EQ(0, reference->Convert(opened.raw.Get(), expected.OutParam()));
        // Counted by stride, so whole rows are compared as they lie in memory.
        const size_t bytes = static_cast<size_t>(expected->GetStride()) * expected->GetHeight();
        EXPECT_EQ(0, std::memcmp(expected->GetData(), opened.shown->GetData(), bytes)) << name;
        // The sum runs over all channels while the limit is per pixel: a picture of 64 by 32 must
        // exceed 100 * 2048 = 204800. With three channels that is an average of a little over 33 a
        // sample, which a black or nearly black picture misses.
        EXPECT_GT(SampleSum(opened.shown.Get(), false), 100u * opened.shown->GetWidth() * opened.shown->GetHeight())
            << name;
    }
}

TEST_F(RawToneModule, RawToneConvertShowsA16BitPictureAsAn8BitPng)
{
    // The tool is run as a separate process, so these checks cover its arguments, exit codes and
    // messages as a user of the shell meets them.
    const std::string tool = qvltest::Env("QVL_BIN_DIR") + "/RawToneConvert";
    for (const char* name : {"grey16.png", "rgb16.tif"}) {
        const fs::path out = scratch->Path() / (std::string(name) + ".shown.png");
        // The quotes keep blanks in paths together for the shell, and 2>&1 brings the tool's error
        // messages into the output, so a failure prints its reason.
        const qvltest::CommandResult run =
            qvltest::RunCommand("'" + tool + "' '" + (pictures / name).string() + "' '" + out.string() + "' 2>&1");
        ASSERT_EQ(0, run.exitCode) << run.output;
        // python3 reads it back: 8 bits, the picture's size and channels, a
        // ramp from black to white along the rows.
        const qvltest::CommandResult check = qvltest::RunCommand(
            "/usr/bin/python3 -c \"import cv2,sys; a=cv2.imread(sys.argv[1], cv2.IMREAD_UNCHANGED); "
            "r=a if a.ndim==2 else a[:,:,2]; print(a.dtype, a.shape[0], a.shape[1], a.ndim, int(r[0,0]), "
            "int(r[0,-1]), int((r[0,1:].astype(int) >= r[0,:-1]).all()))\" '" +
            out.string() + "'");
        // Unchanged reading gives a grey picture as an array of two dimensions and a colour one as
        // three. The line printed for the grey picture is thus "uint8 32 64 2 0 255 1": type,
        // rows, columns, dimensions, first and last sample of the top row, and 1 if no sample
        // there is below the one to its left. For colour, index 2 is red, since OpenCV keeps blue
        // first.
        const std::string channels = std::string(name).rfind("grey", 0) == 0 ? "2" : "3";
        EXPECT_EQ("uint8 32 64 " + channels + " 0 255 1\n", check.output) << name;
    }
    // The tool runs only if python3 managed to write the small 8-bit picture. A python3 that fails
    // also exits with 1, so the exit code alone would prove nothing and the message is checked as
    // well.
    const qvltest::CommandResult eightBit = qvltest::RunCommand(
        "/usr/bin/python3 -c \"import cv2,numpy; cv2.imwrite('" + (scratch->Path() / "eight.png").string() +
        "', numpy.zeros((4,4),numpy.uint8))\" && '" + tool + "' '" + (scratch->Path() / "eight.png").string() + "' '" +
        (scratch->Path() / "x.png").string() + "' 2>&1");
    EXPECT_EQ(1, eightBit.exitCode);
    EXPECT_NE(std::string::npos, eightBit.output.find("does not hold 16-bit samples")) << eightBit.output;
    // An unknown converter name gives exit code 2, where a picture of the wrong depth gives 1, so
    // a caller can tell a wrong command from an unsuitable file.
    const qvltest::CommandResult unknown = qvltest::RunCommand("'" + tool + "' --converter=Sepia a b 2>&1");
    EXPECT_EQ(2, unknown.exitCode);
}

}  // namespace
