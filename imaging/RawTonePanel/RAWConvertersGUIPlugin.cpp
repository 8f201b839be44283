/*
 * Keeps the converter menu in step with the selected data item and remembers converters as text. A
 * new selection tears the menu down, stores the outgoing pipeline's converter, and for convertible
 * data takes the new pipeline and builds the menu again. A chosen entry carries an export
 * identifier; with it a converter is rebuilt from the remembered text or, failing that, made by
 * the matching factory, and then handed to the pipeline. The steps share the member pipeline:
 * storing needs it still set and still holding the old converter.
 */
#include "RAWConvertersGUIPlugin.h"

#include <config/IConfig.h>
#include <qvl/helpers/ExportProxy.h>
#include <qvl/interfaces/IPlugin.h>
#include <qvl/interfaces/ISerializer.h>
#include <vk/IVideoData.h>
#include <vk/client/IApplication.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// The check lines name the plug-in and the checks as its readers know them.
const char* const kSource = "RAWConvertersGUIPlugIn";
constexpr int kNoStorageHostsLine = 40;
constexpr int kNoMainWindowLine = 125;
constexpr int kNoMenuBarLine = 128;
constexpr int kNoPipelineMenuLine = 228;
constexpr int kNoConvertersLine = 298;
constexpr int kNoIdentifierLine = 299;
constexpr int kNoOutLine = 300;
constexpr int kNoPipelineLine = 325;

// First half of the key under which texts are stored and looked up here; the second half is the
// export identifier, so a kind has one text whatever data it was used on.
const char* const kAnyKey = "<any>";
const char* const kMember = "RAWConverter";
const char* const kSettingsRoot = "RAWConvertersGUI\\";

// A missing string object and a null character pointer both become the empty string, since
// building a std::string from a null pointer is undefined.
std::string Text(qvl::IString* text)
{
    return text != nullptr && text->GetString() != nullptr ? text->GetString() : "";
}

// The export identifier of the factory that made the converter; empty when
// the converter does not say.
std::string FactoryId(qvl::IObject* converter)
{
    // The way leads from the converter to its plug-in and on to the identifier, which callers
    // match against the "id" metadata of the exports.
    qvl::Ref<qvl::IPluginRelated> related = qvl::QueryRef<qvl::IPluginRelated>(converter);
    qvl::Ref<qvl::IQVLPlugin> plugin;
    qvl::Ref<qvl::IString> id;
    if (!related || related->GetPlugin(plugin.OutParam()) < 0 || !plugin || plugin->GetId(id.OutParam()) < 0)
        return std::string();
    return Text(id.Get());
}

}  // namespace

RAWConvertersGUIPlugin::RAWConvertersGUIPlugin() = default;

// After Uninitialize the guarded pointers are already null and these deletes do nothing; they
// matter when the object goes away without it.
RAWConvertersGUIPlugin::~RAWConvertersGUIPlugin()
{
    delete m_actions.data();
    delete m_modeMenu.data();
    m_pipeline.Reset();
    m_storageHosts = nullptr;
}

int RAWConvertersGUIPlugin::QueryInterface(const char* id, void** out)
{
    // IObject and IObjectBase are both answered with the IGUIPlugin part, so either question leads
    // to the same one of the several bases.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::client::IGUIPlugin>(vk::client::IGUIPlugin::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::client::IGUIPlugin>(qvl::IObjectBase::IID(), this)});
}

// ---------------------------------------------------------------- life cycle

int RAWConvertersGUIPlugin::Initialize()
{
    m_storageHosts = GetImport<vk::IStorageHosts>("StorageHosts").Get();
    QVL_RETURN_FAIL_IF_NULL_AT(m_storageHosts, kSource, kNoStorageHostsLine);
    // The handler deletes and builds Qt menus, which Qt permits in the GUI thread alone, so
    // delivery is asked for on the owner's thread.
    m_storageHosts.Connect<vk::IStorageHosts>(&vk::IStorageHosts::NewDataSelected, this,
                                              &RAWConvertersGUIPlugin::OnNewDataSelected, qvl::DELIVERY_OWNER_THREAD);
    return qvl::STATUS_OK;
}

int RAWConvertersGUIPlugin::Uninitialize()
{
    // The order counts: storing reads the converter from the pipeline, so it precedes the reset,
    // and writing follows storing so that the converter in use at shutdown is written too.
    RemoveMenu();
    StoreCurrentConverter();
    WriteRemembered();
    m_pipeline.Reset();
    m_storageHosts.ReleaseConnections();
    m_storageHosts = nullptr;
    return qvl::STATUS_OK;
}

// ---------------------------------------------------------------- following the selection

void RAWConvertersGUIPlugin::OnNewDataSelected(qvl::NotifyData& data)
{
    // The store still sees the pipeline of the previous selection. Resetting it afterwards means
    // that the early returns below leave neither menu nor pipeline, a state in which
    // SelectConverter fails its precondition.
    RemoveMenu();
    StoreCurrentConverter();
    m_pipeline.Reset();
    if (data.argument == nullptr)
        return;
    qvl::Ref<vk::server::IImagePipeline> pipeline = qvl::QueryRef<vk::server::IImagePipeline>(data.argument);
    if (!pipeline)
        return;
    // Movies and 8-bit sequences have a pipeline but nothing to convert;
    // RAW pictures do not say and always do.
    if (qvl::Ref<vk::IRawVideoData> video = qvl::QueryRef<vk::IRawVideoData>(data.argument)) {
        // Starts as false, so a video that leaves the question unanswered counts as having nothing
        // to convert.
        bool raw = false;
        video->IsRaw(&raw);
        if (!raw)
            return;
    }
    // Set before the rebuild, which asks it for the converter in use in order to check the
    // matching entry.
    m_pipeline = pipeline;
    RebuildMenu();
}

void RAWConvertersGUIPlugin::RebuildMenu()
{
    qvl::Ref<vk::IApplication> application = GetImport<vk::IApplication>("Application");
    QMainWindow* window = nullptr;
    if (application)
        application->GetMainWindow(&window);
    qvl::Ref<qvl::ICollection> converters = GetImportCollection("RawConverters");
    if (!converters || converters->GetCount() == 0)
        return;
    // The group owns the actions created below, so deleting it removes them too. Qt makes it
    // exclusive by default, which keeps at most one entry checked.
    m_actions = new QActionGroup(window);

    std::string current;
    if (m_pipeline) {
        qvl::Ref<vk::IRawConverterAlgorithm> converter;
        m_pipeline->GetRawConverter(converter.OutParam());
        current = FactoryId(converter.Get());
    }

    std::vector<std::pair<int, int>> order;  // (priority, index)
    const int count = converters->GetCount();
    for (int i = 0; i < count; ++i) {
        qvl::Ref<qvl::IExportProxy> proxy = converters->GetItemRef<qvl::IExportProxy>(i);
        if (!proxy)
            continue;
        const char* priority = proxy->GetMetadataValue("priority");
        // An export without a priority goes last. Priorities "20", none and "5" at indexes 0, 1
        // and 2 give the menu order 2, 0, 1.
        order.emplace_back(priority != nullptr ? std::atoi(priority) : INT_MAX, i);
    }
    // Stable, so that exports of equal priority keep the order of the collection.
    std::stable_sort(order.begin(), order.end(),
                     [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
    for (const auto& entry : order) {
        qvl::Ref<qvl::IExportProxy> proxy = converters->GetItemRef<qvl::IExportProxy>(entry.second);
        if (!proxy)
            continue;
        const char* name = proxy->GetMetadataValue("dispname");
        const char* id = proxy->GetMetadataValue("id");
        auto* action = new QAction(QString::fromUtf8(name != nullptr ? name : ""), m_actions);
        action->setData(QString::fromUtf8(id != nullptr ? id : ""));
        action->setCheckable(true);
        if (id != nullptr && current == id)
            action->setChecked(true);
    }
    // Qt emits triggered for a user's choice but not for setChecked, so marking the current
    // converter above does not replace it.
    connect(m_actions, &QActionGroup::triggered, this, &RAWConvertersGUIPlugin::OnRAWConvertionModeChanged);

    bool created = false;
    QMenu* pipelineMenu = FindOrCreatePipelineMenu(application.Get(), &created);
    QVL_ASSERT_AND_RETURN_IF_NULL_AT(pipelineMenu, kSource, kNoPipelineMenuLine);
    // Noted just when created here, so that RemoveMenu leaves a menu made elsewhere alone. A menu
    // of ours that was kept because it held other entries stays noted from the earlier call.
    if (created)
        m_ownPipelineMenu = pipelineMenu;
    m_modeMenu = pipelineMenu->addMenu("&RAW Conversion Mode");
    m_modeMenu->addActions(m_actions->actions());
}

QMenu* RAWConvertersGUIPlugin::FindOrCreatePipelineMenu(vk::IApplication* application, bool* created)
{
    *created = false;
    if (application == nullptr)
        return nullptr;
    QMainWindow* window = nullptr;
    application->GetMainWindow(&window);
    QVL_RETURN_NULL_IF_AT(window == nullptr, kSource, kNoMainWindowLine);
    QMenuBar* bar = window->menuBar();
    QVL_RETURN_NULL_IF_AT(bar == nullptr, kSource, kNoMenuBarLine);
    // The search goes by object name, not by the visible title.
    if (auto* found = bar->findChild<QMenu*>("menuPipeline"))
        return found;
    // The bar has to be the parent: findChild then finds the menu at the next rebuild, and the bar
    // owns it, which insertMenu and addMenu do not arrange for a menu passed to them.
    auto* menu = new QMenu("Processing", bar);
    menu->setObjectName("menuPipeline");
    if (auto* help = bar->findChild<QMenu*>("menuHelp"))
        bar->insertMenu(help->menuAction(), menu);
    else
        bar->addMenu(menu);
    *created = true;
    return menu;
}

void RAWConvertersGUIPlugin::RemoveMenu()
{
    // Deleting the submenu takes its entry out of the pipeline menu; after that, isEmpty tells
    // whether others still have entries there. Deletion turns the guarded pointers null, so a
    // repeated call is harmless.
    delete m_actions.data();
    delete m_modeMenu.data();
    if (m_ownPipelineMenu && m_ownPipelineMenu->isEmpty())
        delete m_ownPipelineMenu.data();
}

// ---------------------------------------------------------------- choosing a converter

void RAWConvertersGUIPlugin::OnRAWConvertionModeChanged(QAction* in_pAction)
{
    if (in_pAction != nullptr)
        SelectConverter(in_pAction->data().toString());
}

int RAWConvertersGUIPlugin::SelectConverter(const QString& id)
{
    QVL_CHECK_PRECOND_AT(m_pipeline, kSource, kNoPipelineLine);
    const QByteArray key = id.toLocal8Bit();
    qvl::Ref<vk::IRawConverterAlgorithm> converter;
    // The status is STATUS_OK even when nothing was remembered, so the pointer is tested instead.
    RestoreConverter(kAnyKey, key.constData(), converter.OutParam());
    if (!converter) {
        qvl::Ref<qvl::IFactory> factory;
        if (CreateConverter(key.constData(), factory.OutParam()) >= 0 && factory) {
            qvl::Ref<qvl::IObject> made;
            if (factory->CreateObject(made.OutParam()) >= 0)
                converter = qvl::QueryRef<vk::IRawConverterAlgorithm>(made.Get());
        }
    }
    if (converter) {
        // Has to come before SetRawConverter, because it reads the outgoing converter from the
        // pipeline.
        StoreCurrentConverter();
        m_pipeline->SetRawConverter(converter.Get());
    }
    return qvl::STATUS_OK;
}

int RAWConvertersGUIPlugin::CreateConverter(const char* id, qvl::IFactory** out)
{
    qvl::Ref<qvl::ICollection> converters = GetImportCollection("RawConverters");
    QVL_CHECK_PRECOND_AT(converters, kSource, kNoConvertersLine);
    QVL_CHECK_PRECOND_AT(id != nullptr, kSource, kNoIdentifierLine);
    QVL_CHECK_PRECOND_AT(out != nullptr, kSource, kNoOutLine);
    qvl::Ref<qvl::IFactory> found;
    for (int i = 0; i < converters->GetCount(); ++i) {
        qvl::Ref<qvl::IExportProxy> proxy = converters->GetItemRef<qvl::IExportProxy>(i);
        const char* exportId = proxy ? proxy->GetMetadataValue("id") : nullptr;
        // The loop runs on after a match, so of several exports with one identifier the last is
        // used.
        if (exportId != nullptr && std::string(exportId) == id)
            found = qvl::ProvidedObject<qvl::IFactory>(proxy.Get());
    }
    // The out parameter is written on success alone; Detach then hands the reference over to the
    // caller.
    if (!found)
        return qvl::STATUS_FAIL;
    *out = found.Detach();
    return qvl::STATUS_OK;
}

// ---------------------------------------------------------------- remembered settings

// Remembering and restoring are silent: the results of the serializer's
// steps are not looked at, a converter that gives no text is not remembered,
// a text that cannot be read gives no converter, and nothing is printed for
// either.
void RAWConvertersGUIPlugin::StoreCurrentConverter()
{
    if (!m_pipeline)
        return;
    qvl::Ref<vk::IRawConverterAlgorithm> converter;
    m_pipeline->GetRawConverter(converter.OutParam());
    if (!converter || !qvl::QueryRef<qvl::ISerializable>(converter.Get()))
        return;
    const std::string id = FactoryId(converter.Get());
    if (id.empty())
        return;
    qvl::Ref<qvl::ISerializerFactory> serializers = GetImport<qvl::ISerializerFactory>("JSONSerializer");
    qvl::Ref<qvl::ISerializer> serializer;
    if (!serializers || serializers->CreateSerializer(serializer.OutParam()) < 0 || !serializer)
        return;
    qvl::Ref<qvl::IStringSerializer> document = qvl::QueryRef<qvl::IStringSerializer>(serializer.Get());
    if (!document)
        return;
    if (qvl::Ref<qvl::ICompessableSerializer> compressible =
            qvl::QueryRef<qvl::ICompessableSerializer>(serializer.Get()))
        compressible->SetCompressed(false);
    document->BeginDocument();
    serializer->WriteObject(kMember, converter.Get());
    document->Finish();
    qvl::Ref<qvl::IString> text;
    document->GetString(text.OutParam());
    if (!text)
        return;
    // Replaces an earlier text of the same kind, so the parameters stored last win.
    m_remembered[{kAnyKey, id}] = Text(text.Get());
}

// The out parameter stays untouched unless a converter was read, so a caller passes an empty
// reference and tests it afterwards.
int RAWConvertersGUIPlugin::RestoreConverter(const char* key1, const char* key2, vk::IRawConverterAlgorithm** out)
{
    if (key1 == nullptr || key2 == nullptr || out == nullptr)
        return qvl::STATUS_OK;
    // Both pointers become std::string keys here, which is why nulls are turned away first.
    const auto found = m_remembered.find({key1, key2});
    if (found == m_remembered.end())
        return qvl::STATUS_OK;
    qvl::Ref<qvl::ISerializerFactory> serializers = GetImport<qvl::ISerializerFactory>("JSONSerializer");
    qvl::Ref<qvl::IStringFactory> strings = GetImport<qvl::IStringFactory>("String");
    qvl::Ref<qvl::IDeserializer> deserializer;
    if (!serializers || !strings || serializers->CreateDeserializer(deserializer.OutParam()) < 0 || !deserializer)
        return qvl::STATUS_OK;
    qvl::Ref<qvl::IStringDeserializer> document = qvl::QueryRef<qvl::IStringDeserializer>(deserializer.Get());
    qvl::Ref<qvl::IString> text;
    if (!document || strings->CreateString(found->second.c_str(), text.OutParam()) < 0 || !text)
        return qvl::STATUS_OK;
    qvl::Ref<qvl::IObject> object;
    document->SetString(text.Get());
    document->Load();
    deserializer->ReadObject(kMember, object.OutParam());
    document->Reset();
    if (qvl::Ref<vk::IRawConverterAlgorithm> converter = qvl::QueryRef<vk::IRawConverterAlgorithm>(object.Get()))
        *out = converter.Detach();
    return qvl::STATUS_OK;
}

void RAWConvertersGUIPlugin::WriteRemembered()
{
    qvl::Ref<config::IConfigFactory> configs = GetImport<config::IConfigFactory>("ConfigFactory");
    qvl::Ref<config::IConfig1> settings;
    if (!configs || configs->GetAppConfig(settings.OutParam()) < 0 || !settings)
        return;
    int number = 0;
    for (const auto& entry : m_remembered) {
        // Numbers start at 0 and follow the map's sorted keys, so the first entry goes to
        // RAWConvertersGUI\0\Key1, \Key2 and \Value, and a kind's number can shift when another
        // kind joins.
        const std::string prefix = kSettingsRoot + std::to_string(number++);
        settings->SetString((prefix + "\\Key1").c_str(), entry.first.first.c_str());
        settings->SetString((prefix + "\\Key2").c_str(), entry.first.second.c_str());
        settings->SetString((prefix + "\\Value").c_str(), entry.second.c_str());
    }
}
