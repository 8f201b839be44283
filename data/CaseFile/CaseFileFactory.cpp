/*
 * Creates empty projects, folders and links, and gives the rest of the plug-in static access to
 * the imported factories. The imports must be set before a project is created, since the project's
 * constructor asks for a collection straight away.
 */
#include "CaseFileFactory.h"

#include "CaseFile.h"
#include "DataFolder.h"
#include "DataLink.h"

using namespace qvl;

// Several bases lead to IObject, so the plug-in and object ids all go through the ICaseFileFactory
// part, which keeps the object's identity the same whichever interface is asked.
int CCaseFileFactory::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<vk::ICaseFileFactory>(vk::ICaseFileFactory::IID(), this),
                           QueryPart<vk::ICaseFileFactory>(IQVLPlugin::IID(), this),
                           QueryPart<vk::ICaseFileFactory>(IConstQVLPlugin::IID(), this),
                           QueryPart<vk::ICaseFileFactory>(IObject::IID(), this),
                           QueryPart<vk::ICaseFileFactory>(IObjectBase::IID(), this),
                           QueryPart<IImportsContainer>(IImportsContainer::IID(), this)});
}

int CCaseFileFactory::CreateProject(vk::ICaseFile** out)
{
    Ref<CCaseFile> project(new CCaseFile());
    // On a null output the Ref releases the new object; otherwise Detach passes its reference to
    // the caller.
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = static_cast<vk::ICaseFile*>(project.Detach());
    return STATUS_OK;
}

int CCaseFileFactory::CreateFolder(vk::IDataFolder** out)
{
    // The flag is what sets a plain folder apart from a project, which passes true to the same
    // constructor.
    Ref<CDataFolder> folder(new CDataFolder(false));
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = static_cast<vk::IDataFolder2*>(folder.Detach());
    return STATUS_OK;
}

int CCaseFileFactory::CreateLink(vk::IDataLink** out)
{
    Ref<CDataLink> link(new CDataLink());
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = static_cast<vk::IDataLink*>(link.Detach());
    return STATUS_OK;
}

Ref<IFactory> CCaseFileFactory::MenuItems()
{
    // Optional import: look without the getter's console lines for a missing one.
    Ref<CCaseFileFactory> instance;
    GetInstance(&instance);
    // The flag follows SetImport and ReleaseImports, so after the import is set to null or
    // released this returns null without asking for it.
    if (!instance || !instance->HasMenuItemFactory())
        return Ref<IFactory>();
    return GetImport<IFactory>("MenuItemFactory");
}

Ref<ICollection2> CCaseFileFactory::NewCollection() { return NewCollectionFrom(Collections().Get()); }

// Null covers a missing factory, a failed creation and a collection that lacks ICollection2, so
// callers need just one test.
Ref<ICollection2> CCaseFileFactory::NewCollectionFrom(ICollectionFactory* factory)
{
    if (factory == nullptr)
        return Ref<ICollection2>();
    Ref<ICollection> created;
    if (factory->CreateCollection(created.OutParam()) < 0)
        return Ref<ICollection2>();
    return QueryRef<ICollection2>(created.Get());
}

int CCaseFileFactory::NewString(const std::string& text, IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    Ref<IStringFactory> strings = Strings();
    QVL_RETURN_FAIL_IF_NULL(strings);
    // The text is passed as a C string, so it ends at the first zero character even if the
    // std::string goes on.
    return strings->CreateString(text.c_str(), out);
}
