// The RAW conversion mode menu and its remembered converter settings, in
// process: the plug-in wired as the component manager wires it, to the real
// converters, the real JSON codec and a settings store in memory, acting on a
// pipeline double inside a real main window.
#include "RAWConvertersGUIPlugin.h"

#include "ConverterFactories.h"
#include "DeserializableCollection.h"
#include "HostDouble.h"
#include "PipelineDouble.h"
#include "JSONSerializerFactory.h"
#include "ProxyDouble.h"
#include "SettingsDouble.h"
#include "StandaloneConverters.h"
#include "TestApplication.h"

#include <Collection.h>
#include <SimpleMapFactory.h>
#include <String.h>

#include <vk/IVideoData.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

namespace {

using qvl::Ref;
using qvltest::ProxyMetadata;
using rawpaneltest::CPipeline;

// Each id serves as the converter's manifest id, as the argument of SelectConverter and as the
// Key2 text of a stored setting, so all three have to agree.
const char* const kGamma = "com.velquor.vk.GammaRawConverterAlgorithm/1.0";
const char* const kLinear = "com.velquor.vk.LinearRawConverterAlgorithm/1.0";

class CHost : public shelltest::CHostDouble {
public:
    // Returns 0 even when the window is null, so the plug-in has to test the pointer and not the
    // status.
    int GetMainWindow(QMainWindow** out) override
    {
        *out = window;
        return 0;
    }
    QMainWindow* window = nullptr;
};

// Wraps one converter factory in a proxy as an export for the plug-in. The id goes both into the
// map that the factory reads and into the proxy's metadata, while the name, priority and serid
// reach the proxy only.
template <class F>
Ref<qvl::IObject> Export(const char* id, ProxyMetadata metadata)
{
    Ref<F> factory;
    F::GetInstance(&factory);
    // The factory names itself from its manifest metadata, as the manager hands it.
    Ref<qvl::IObject> made;
    qvl::CSimpleMapFactory maps;
    maps.CreateObject(made.OutParam());
    Ref<qvl::ISimpleMap> map = qvl::QueryRef<qvl::ISimpleMap>(made.Get());
    map->SetString("id", id);
    factory->SetMetadata(map.Get());
    // The metadata was passed by value, so adding the id leaves the caller's table as it was.
    metadata["id"] = id;
    return qvltest::ProxyOf(static_cast<qvl::IFactory*>(factory.Get()), metadata);
}

// The five converters with their manifest metadata, in the order given.
Ref<qvl::ICollection2> Converters(std::initializer_list<Ref<qvl::IObject>> exports)
{
    Ref<qvl::ICollection2> list(new qvl::Collection);
    for (const Ref<qvl::IObject>& e : exports)
        list->Add(e.Get());
    return list;
}

// Gives one of the program's converters by its menu name. A name that matches none of the first
// four falls through to Gamma+Curves.
Ref<qvl::IObject> Standard(const char* name)
{
    const std::string n = name;
    if (n == "Linear")
        return Export<rawtone::CLinearFactory>(
            kLinear, {{"dispname", "Linear"}, {"priority", "0"}, {"serid", rawtone::CLinearFactory::kSerid}});
    if (n == "sRGB")
        return Export<rawtone::CSrgbFactory>(
            "com.velquor.vk.SrgbRawConverterAlgorithm/1.0",
            {{"dispname", "sRGB"}, {"priority", "2"}, {"serid", rawtone::CSrgbFactory::kSerid}});
    if (n == "Gamma")
        return Export<rawtone::CGammaFactory>(
            kGamma, {{"dispname", "Gamma"}, {"priority", "4"}, {"serid", rawtone::CGammaFactory::kSerid}});
    if (n == "Gamma+Contrast")
        return Export<rawtone::CGammaContrastFactory>(
            "com.velquor.vk.GammaConstrastRawConverterAlgorithm/1.0",
            {{"dispname", "Gamma+Contrast"}, {"priority", "6"}, {"serid", rawtone::CGammaContrastFactory::kSerid}});
    return Export<rawtone::CGammaCurvesFactory>(
        "com.velquor.vk.GammaCurvesRawConverterAlgorithm/1.0",
        {{"dispname", "Gamma+Curves"}, {"priority", "8"}, {"serid", rawtone::CGammaCurvesFactory::kSerid}});
}

// A codec's index of readers that knows no format.
class CNoReaders : public qvl::IDeserializableCollection, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CNoReaders)
    int QueryInterface(const char* id, void** out) override
    {
        using C = qvl::IDeserializableCollection;
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<C>(C::IID(), this), qvl::QueryPart<C>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<C>(qvl::IObjectBase::IID(), this)});
    }
    int GetDeserializer(const char*, qvl::IDeserializable** out) override
    {
        // The result is cleared before failing, so a caller that looks only at the pointer finds
        // no reader.
        if (out != nullptr)
            *out = nullptr;
        return qvl::STATUS_FAIL;
    }
};

// Wires the plug-in afresh for each test. A test puts a converter into a pipeline double, passes
// the pipeline to Select, which makes the plug-in build its menu, triggers entries with Choose and
// reads the outcome back from the pipeline, the menu text or the settings in memory.
class ModeMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt widgets need an application object, so this comes before the window is made.
        TestApplication();
        rawtone::WireStandalone();
        window = std::make_unique<QMainWindow>();
        // The tests find these menus by object name and not by title; menuHelp marks the place
        // before which the new menu belongs.
        for (const char* name : {"menuFile", "menuView", "menuHelp"})
            window->menuBar()->addMenu(name)->setObjectName(name);
        host = new CHost;
        host->window = window.get();
        settings = new svctest::CTestSettings;
        RAWConvertersGUIPlugin::GetInstance(&plugin);
        // Drops whatever imports the instance still holds before new ones are set.
        plugin->ReleaseImports();

        // The codec finds the converters' readers by their serid.
        Ref<CJSONSerializerFactory> json;
        CJSONSerializerFactory::GetInstance(&json);
        Ref<CDeserializableCollection> readers;
        CDeserializableCollection::GetInstance(&readers);
        Ref<qvl::IStringFactory> strings;
        qvl::StringFactory::CreateInterface(strings.OutParam());
        json->SetImport("String", qvltest::ProxyOf(strings.Get()).Get());
        json->SetImport("DeserializersCollection",
                        qvltest::ProxyOf(static_cast<qvl::IDeserializableCollection*>(readers.Get())).Get());
        // Exported out of priority order on purpose: a sorted menu then proves that the plug-in
        // sorts and does not just copy the list.
        converters = Converters({Standard("Gamma+Curves"), Standard("Linear"), Standard("Gamma"), Standard("sRGB"),
                                 Standard("Gamma+Contrast")});
        // Codec and plug-in share one collection, so each kind the menu offers can also be read
        // back from its stored text.
        readers->SetImport("Deserializers", converters.Get());

        plugin->SetImport("RawConverters", converters.Get());
        plugin->SetImport("Application", qvltest::ProxyOf(static_cast<vk::IApplication8*>(host.Get())).Get());
        plugin->SetImport("JSONSerializer", qvltest::ProxyOf(static_cast<qvl::ISerializerFactory*>(json.Get())).Get());
        plugin->SetImport("String", qvltest::ProxyOf(strings.Get()).Get());
        plugin->SetImport("ConfigFactory",
                          qvltest::ProxyOf(static_cast<config::IConfigFactory*>(settings.Get())).Get());
    }
    void TearDown() override
    {
        // Deselecting comes first, while the host, the window and the imports are still there,
        // because that is when the plug-in takes its menu down.
        Select(nullptr);
        plugin->ReleaseImports();
    }

    // Calls the handler directly with the event a storage host would send, so no subscription or
    // message queue is involved. Null stands for an empty selection.
    void Select(qvl::IObject* data)
    {
        qvl::NotifyData note{nullptr, vk::IStorageHosts::IID(), "NewDataSelected", data, 0};
        plugin->OnNewDataSelected(note);
    }
    QMenu* Pipeline() const { return window->menuBar()->findChild<QMenu*>("menuPipeline"); }
    // The entries in menu order joined by bars, with a star after a checked one, as in
    // "Linear|Gamma*". Without a menu the text is empty.
    std::string Entries() const
    {
        std::string text;
        for (QAction* a : plugin->ModeMenu() ? plugin->ModeMenu()->actions() : QList<QAction*>())
            text += (text.empty() ? "" : "|") + a->text().toStdString() + (a->isChecked() ? "*" : "");
        return text;
    }
    // Triggers the entry with exactly this text. A menu must be showing; a text that matches no
    // entry changes nothing.
    void Choose(const char* text)
    {
        for (QAction* a : plugin->ModeMenu()->actions())
            if (a->text() == text)
                a->trigger();
    }
    // Gives 0.0 for a converter outside the gamma family, which the tests use to tell Linear from
    // Gamma.
    static double GammaOf(vk::IRawConverterAlgorithm* converter)
    {
        double value = 0.0;
        if (Ref<vk::IGammaRawConverterAlgorithm> g = qvl::QueryRef<vk::IGammaRawConverterAlgorithm>(converter))
            g->GetGamma(&value);
        return value;
    }

    // Declared first and so destroyed last: the host keeps a plain pointer to the window, and the
    // plug-in works on its menu bar.
    std::unique_ptr<QMainWindow> window;
    Ref<CHost> host;
    Ref<svctest::CTestSettings> settings;
    Ref<RAWConvertersGUIPlugin> plugin;
    Ref<qvl::ICollection2> converters;
};

TEST_F(ModeMenu, RawDataGetsTheConvertersByPriorityBeforeHelpWithItsOwnChecked)
{
    // A pipeline without the video interface gets the menu although its IsRaw answer would be
    // false; that answer matters only for video, as the two further cases show.
    Ref<CPipeline> raw(new CPipeline(false, false));
    raw->SetRawConverter(rawtone::MakeConverter("Gamma").Get());
    Select(static_cast<vk::server::IImagePipeline*>(raw.Get()));
    EXPECT_EQ(Entries(), "Linear|sRGB|Gamma*|Gamma+Contrast|Gamma+Curves");
    ASSERT_NE(Pipeline(), nullptr);
    EXPECT_EQ(Pipeline()->title(), "Processing");
    const QList<QAction*> bar = window->menuBar()->actions();
    EXPECT_EQ(bar.indexOf(Pipeline()->menuAction()) + 1,
              bar.indexOf(window->menuBar()->findChild<QMenu*>("menuHelp")->menuAction()));

    // Video that is not RAW, and nothing: no menu, and the own menu is gone.
    for (Ref<CPipeline> other : {Ref<CPipeline>(new CPipeline(true, false)), Ref<CPipeline>()}) {
        // The second turn holds an empty Ref, whose null pointer stays null through the cast, so
        // it is the empty selection.
        Select(static_cast<vk::server::IImagePipeline*>(other.Get()));
        EXPECT_EQ(plugin->ModeMenu(), nullptr);
        EXPECT_EQ(Pipeline(), nullptr);
    }
    // This pipeline is RAW video but holds no converter, hence the same five entries with none
    // checked.
    Ref<CPipeline> sequence(new CPipeline(true, true));
    Select(static_cast<vk::server::IImagePipeline*>(sequence.Get()));
    EXPECT_EQ(Entries(), "Linear|sRGB|Gamma|Gamma+Contrast|Gamma+Curves");
}

TEST_F(ModeMenu, EqualPrioritiesKeepTheirOrderAndMissingOnesGoLast)
{
    // B and A share priority 5 and keep the order given, which is not alphabetical. The unreadable
    // priority "n" sorts ahead of 5, and the entry without a priority goes last, giving Zero, B,
    // A, Last.
    converters = Converters({Export<rawtone::CGammaFactory>(kGamma, {{"dispname", "B"}, {"priority", "5"}}),
                             Export<rawtone::CLinearFactory>(kLinear, {{"dispname", "Last"}}),
                             Export<rawtone::CSrgbFactory>("x/1.0", {{"dispname", "A"}, {"priority", "5"}}),
                             Export<rawtone::CGammaCurvesFactory>("y/1.0", {{"dispname", "Zero"}, {"priority", "n"}})});
    // Has to happen before the selection below, which is when the entries are made.
    plugin->SetImport("RawConverters", converters.Get());
    // A menu named "menuPipeline" that is there already is used and kept.
    QMenu* existing = window->menuBar()->addMenu("Tools");
    existing->setObjectName("menuPipeline");
    Ref<CPipeline> raw(new CPipeline(false, false));
    Select(static_cast<vk::server::IImagePipeline*>(raw.Get()));
    EXPECT_EQ(Entries(), "Zero|B|A|Last");
    EXPECT_EQ(plugin->ModeMenu()->parent(), existing);
    // Only the plug-in's own entries leave; the menu it found stays in the bar, empty again.
    Select(nullptr);
    EXPECT_EQ(Pipeline(), existing);
    EXPECT_TRUE(existing->isEmpty());
}

TEST_F(ModeMenu, EachKindComesBackWithItsParametersAndAllAreWrittenAtShutdown)
{
    Ref<CPipeline> raw(new CPipeline(false, false));
    raw->SetRawConverter(rawtone::MakeConverter("Gamma").Get());
    Select(static_cast<vk::server::IImagePipeline*>(raw.Get()));
    // Changes the converter in place without telling the plug-in, so 3.25 can come back later only
    // if the parameters are read at the moment of the switch.
    qvl::QueryRef<vk::IGammaRawConverterAlgorithm>(raw->Converter().Get())->SetGamma(3.25);

    Choose("Linear");
    EXPECT_EQ(GammaOf(raw->Converter().Get()), 0.0);
    Choose("Gamma");
    EXPECT_EQ(GammaOf(raw->Converter().Get()), 3.25);
    // A kind chosen for the first time starts from its defaults.
    Choose("Gamma+Contrast");
    // Compared with the Gamma kind's value and not with a fixed default, to show that parameters
    // do not leak from one kind to another.
    EXPECT_NE(GammaOf(raw->Converter().Get()), 3.25);

    // Gamma+Contrast is still in the pipeline here, so its entry below shows that shutdown also
    // stores the converter in use and not just the replaced ones.
    ASSERT_EQ(plugin->Uninitialize(), 0);
    const std::string root = "RAWConvertersGUI\\";
    // Gamma, Linear and Gamma+Contrast were used, so three entries are expected, numbered from 0.
    // They stand in ascending order of id, not in the order of first use; sRGB and Gamma+Curves
    // were never in the pipeline and get none.
    const char* const order[] = {"com.velquor.vk.GammaConstrastRawConverterAlgorithm/1.0", kGamma, kLinear};
    for (int n = 0; n < 3; ++n) {
        const std::string entry = root + std::to_string(n);
        EXPECT_EQ(settings->values[entry + "\\Key1"], "<any>") << n;
        EXPECT_EQ(settings->values[entry + "\\Key2"], order[n]) << n;
        EXPECT_NE(settings->values[entry + "\\Value"].find("\"RAWConverter\""), std::string::npos) << n;
    }
    // Uses count because looking the key up with brackets would create it.
    EXPECT_EQ(settings->values.count(root + "3\\Key1"), 0u);
    // A remembered text that no longer reads gives no converter.
    Ref<vk::IRawConverterAlgorithm> none;
    // Finding nothing counts as success: the status is 0 and the converter null, so callers must
    // test the pointer.
    EXPECT_EQ(plugin->RestoreConverter("<any>", "com.velquor.vk.Unknown/1.0", none.OutParam()), 0);
    EXPECT_FALSE(none);
}

// The checked entry chosen again still switches: the kind's current
// parameters are remembered and it starts over, until chosen once more.
TEST_F(ModeMenu, ChoosingTheCheckedEntryAgainStillSwitches)
{
    Ref<CPipeline> raw(new CPipeline(false, false));
    raw->SetRawConverter(rawtone::MakeConverter("Gamma").Get());
    Select(static_cast<vk::server::IImagePipeline*>(raw.Get()));
    qvl::QueryRef<vk::IGammaRawConverterAlgorithm>(raw->Converter().Get())->SetGamma(2.75);
    // Holding the old converter keeps its address from being reused, without which comparing the
    // pointers below would prove nothing.
    const Ref<vk::IRawConverterAlgorithm> before = raw->Converter();
    // What the kind had when it was last replaced, or its defaults.
    Choose("Gamma");
    EXPECT_NE(raw->Converter().Get(), before.Get());
    // The plug-in must look up the kind's remembered text before it stores the outgoing 2.75; in
    // the reverse order 2.75 would come straight back here.
    EXPECT_NE(GammaOf(raw->Converter().Get()), 2.75);
    Choose("Gamma");
    EXPECT_EQ(GammaOf(raw->Converter().Get()), 2.75);
    EXPECT_EQ(Entries(), "Linear|sRGB|Gamma*|Gamma+Contrast|Gamma+Curves");
}

TEST_F(ModeMenu, ATextThatNoLongerReadsGivesTheKindsDefaultsSilently)
{
    Ref<CPipeline> raw(new CPipeline(false, false));
    raw->SetRawConverter(rawtone::MakeConverter("Gamma").Get());
    Select(static_cast<vk::server::IImagePipeline*>(raw.Get()));
    qvl::QueryRef<vk::IGammaRawConverterAlgorithm>(raw->Converter().Get())->SetGamma(3.25);
    Choose("Linear");
    // Makes sure a text is stored, since otherwise the defaults below would appear for want of one
    // and not because reading failed.
    ASSERT_EQ(plugin->RememberedConverters().count({"<any>", kGamma}), 1u);

    // The codec no longer knows the Gamma kind's stored format.
    Ref<CJSONSerializerFactory> json;
    // The swap works because GetInstance gives the same codec that SetUp handed to the plug-in.
    CJSONSerializerFactory::GetInstance(&json);
    Ref<CNoReaders> noReaders(new CNoReaders);
    json->SetImport("DeserializersCollection",
                    qvltest::ProxyOf(static_cast<qvl::IDeserializableCollection*>(noReaders.Get())).Get());
    Ref<vk::IRawConverterAlgorithm> none;
    testing::internal::CaptureStdout();
    EXPECT_EQ(plugin->RestoreConverter("<any>", kGamma, none.OutParam()), 0);
    Choose("Gamma");
    const std::string printed = testing::internal::GetCapturedStdout();
    // The real readers go back before the checks, so a failing ASSERT cannot leave the shared
    // codec without them.
    Ref<CDeserializableCollection> readers;
    CDeserializableCollection::GetInstance(&readers);
    json->SetImport("DeserializersCollection",
                    qvltest::ProxyOf(static_cast<qvl::IDeserializableCollection*>(readers.Get())).Get());

    EXPECT_FALSE(none);
    // Needed before the next check, which a converter outside the gamma family would pass with its
    // 0.0.
    ASSERT_TRUE(qvl::QueryRef<vk::IGammaRawConverterAlgorithm>(raw->Converter().Get()));
    EXPECT_NE(GammaOf(raw->Converter().Get()), 3.25);
    // The codec reports the unknown format; the menu itself prints nothing.
    std::istringstream lines(printed);
    // Each printed line must come from the codec; no output at all passes too.
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.find("RapidJSONDeserializer"), std::string::npos) << line;
}

// The checks of the mode menu print the source and the lines its readers know.
TEST_F(ModeMenu, ChecksPrintTheSourceAndLineTheirReadersKnow)
{
    // Runs the action and returns what it printed. A failing EXPECT inside the action also prints
    // into the captured text, and captures must not be nested.
    const auto printed = [](const std::function<void()>& action) {
        testing::internal::CaptureStdout();
        action();
        return testing::internal::GetCapturedStdout();
    };
    // No storage hosts to follow.
    EXPECT_NE(printed([&] {
                  EXPECT_EQ(plugin->Initialize(), -1);
              }).find("QVL_RETURN_FAIL_IF_NULL: [RAWConvertersGUIPlugIn:40]\n"),
              std::string::npos);
    // A converter chosen while no RAW data is selected.
    EXPECT_EQ(printed([&] { EXPECT_EQ(plugin->SelectConverter(kGamma), -7); }),
              "QVL_CHECK_PRECOND: [RAWConvertersGUIPlugIn:325]\n");
    // RAW data while the application has no main window: no menu to put the entries in.
    Ref<CPipeline> raw(new CPipeline(false, false));
    raw->SetRawConverter(rawtone::MakeConverter("Gamma").Get());
    host->window = nullptr;
    // Both lines are expected in this order and nothing else: first the search for the menu gives
    // up, then the code that wanted to fill it.
    EXPECT_EQ(printed([&] { Select(static_cast<vk::server::IImagePipeline*>(raw.Get())); }),
              "QVL_RETURN_NULL_IF: [RAWConvertersGUIPlugIn:125]\n"
              "QVL_ASSERT_AND_RETURN_IF_NULL: [RAWConvertersGUIPlugIn:228]\n");
    // A kind never remembered, chosen while the component manager gave no converters.
    plugin->SetImport("RawConverters", nullptr);
    // The pipeline selected above still counts as selected although no menu could be built, so
    // this gets past the -7 check and ends with 0.
    EXPECT_NE(printed([&] {
                  EXPECT_EQ(plugin->SelectConverter("com.velquor.vk.UnknownConverter/1.0"), 0);
              }).find("QVL_CHECK_PRECOND: [RAWConvertersGUIPlugIn:298]\n"),
              std::string::npos);
    // TearDown selects nothing once more and needs the window to be back.
    host->window = window.get();
}

}  // namespace
