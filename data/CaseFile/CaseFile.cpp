/*
 * Keeps a project's links next to the folder tree it inherits, and turns changes in either into
 * one "Updated" event plus the modified mark. A link is found by the set of items it joins, and
 * searches hand back new collections, so callers can remove from the project's links while walking
 * a result. When an item leaves the tree, its links shrink or go, if auto-unlink is on. Writing
 * puts out folder content, then proxies for linked items outside the tree, then the links, and the
 * deserializer reads in that same order.
 */
#include "CaseFile.h"

#include "CaseFileFactory.h"
#include "CaseFileFormats.h"
#include "DataProxy.h"

#include <vk/IData.h>

#include <algorithm>

using namespace qvl;

namespace {

// Whether two collections hold the same objects as multisets (identity).
bool SameItems(ICollection* a, ICollection* b)
{
    // Equal counts are checked first, so once each left item has found a partner nothing can
    // remain on the right.
    if (a == nullptr || b == nullptr || a->GetCount() != b->GetCount())
        return false;
    std::vector<IObjectBase*> left, right;
    for (int i = 0; i < a->GetCount(); ++i) {
        Ref<IObject> x, y;
        a->GetItem(i, x.OutParam());
        b->GetItem(i, y.OutParam());
        if (!x || !y)
            return false;
        // An object with several bases can be reached through different interface pointers, so
        // both sides are brought to IObjectBase before addresses are compared. The stored pointers
        // are only compared, never dereferenced.
        left.push_back(QueryRef<IObjectBase>(x.Get()).Get());
        right.push_back(QueryRef<IObjectBase>(y.Get()).Get());
    }
    while (!left.empty()) {
        auto partner = std::find(right.begin(), right.end(), left.front());
        if (partner == right.end())
            return false;
        // A partner is used up once matched, which makes repeats count: for {A, A, B} against {A,
        // B, B} the first A pairs off, the second finds only {B, B}, and the answer is false.
        right.erase(partner);
        left.erase(left.begin());
    }
    return true;
}

}  // namespace

CCaseFile::CCaseFile() : CDataFolder(true)
{
    m_name = "New Project";
    // The collection comes from an import of the factory. Without it the constructor returns early
    // and the project has no links collection, which is why the methods below test m_links for
    // null.
    Ref<ICollection2> links = CCaseFileFactory::NewCollection();
    m_links = links.Get();
    QVL_ASSERT_AND_RETURN_IF_NULL(m_links.Get());
    QVL_ASSERT_AND_RETURN_IF_FAILED(WireLinks());
}

CCaseFile::~CCaseFile()
{
    m_fileName.clear();
    m_links = nullptr;
}

int CCaseFile::QueryInterface(const char* id, void** out)
{
    // The project's own table goes first so that IObject and IObjectBase resolve to the ICaseFile
    // part; both bases could answer for them, and identity needs one fixed answer. Other ids fall
    // through to the folder.
    if (QueryFromTable(
            id, out,
            {QueryPart<vk::ICaseFile>(vk::ICaseFile::IID(), this), QueryPart<vk::ICaseFile>(IObject::IID(), this),
             QueryPart<vk::ICaseFile>(IObjectBase::IID(), this)}) >= 0)
        return STATUS_OK;
    return CDataFolder::QueryInterface(id, out);
}

int CCaseFile::WireLinks()
{
    QVL_CHECK_PRECOND(m_links.Get() != nullptr);
    // The previous value is saved and put back rather than set to false, so a caller that already
    // suppressed updates keeps them suppressed. Meanwhile, anything raised by enabling or
    // connecting does not mark the project as modified.
    const bool suppressed = m_updatesSuppressed;
    m_updatesSuppressed = true;
    m_links->SetNotificationsEnabled(true);
    const int status = m_links.Connect(&ICollection::SubscribeUpdated, this, &CCaseFile::OnLinksUpdated);
    m_updatesSuppressed = suppressed;
    return status;
}

int CCaseFile::SetReadLinks(ICollection2* links)
{
    QVL_RETURN_EPOINTER_IF_NULL(links);
    // This replaces the collection made by the constructor, so the subscription has to be made
    // again, on the new one.
    m_links = links;
    return WireLinks();
}

void CCaseFile::OnLinksUpdated(NotifyData&)
{
    if (m_updatesSuppressed)
        return;
    // Marked before the event goes out, so a listener reacting to "Updated" already meets a
    // modified project.
    SetModified(true);
    FireUpdated(nullptr);
}

void CCaseFile::FireUpdated(IObject* argument)
{
    m_events.Fire(vk::ICaseFile::IID(), "Updated", static_cast<vk::ICaseFile*>(this), argument);
}

void CCaseFile::OnTreeChanged(NotifyData&)
{
    if (m_updatesSuppressed)
        return;
    SetModified(true);
    FireUpdated(nullptr);
}

void CCaseFile::OnDataRemoved(vk::IData* item)
{
    if (!m_autoUnlink)
        return;
    Ref<ICollection> holding;
    // This is a separate collection of the matching links, so removing from m_links inside the
    // loop does not shift the indexes being walked.
    GetLinksWith(item, holding.OutParam());
    QVL_ASSERT_AND_RETURN_IF_NULL(holding);
    for (int i = 0; i < holding->GetCount(); ++i) {
        Ref<vk::IDataLink> link = holding->GetItemRef<vk::IDataLink>(i);
        Ref<ICollection2> items;
        if (!link || link->GetItems(items.OutParam()) < 0 || !items)
            continue;
        // A link needs two items to join anything. With 2 items, losing one would leave 1, so the
        // whole link goes; with 3, only the item is taken out and the link lives on with 2.
        if (items->GetCount() <= 2) {
            QVL_ASSERT_AND_RETURN_IF_FAILED(m_links->Remove(link.Get()));
        } else {
            QVL_ASSERT_AND_RETURN_IF_FAILED(items->Remove(item));
        }
    }
}

int CCaseFile::IsDefault(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_default;
    return STATUS_OK;
}

int CCaseFile::SetDefault(bool value)
{
    m_default = value;
    return STATUS_OK;
}

int CCaseFile::GetLinks(ICollection2** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_links.Get();
    if (*out != nullptr)
        (*out)->AddRef();
    return STATUS_OK;
}

// A failed search is reported as "no link" with STATUS_OK. That includes a null or empty item
// collection, which FindLink refuses.
int CCaseFile::HasLink(ICollection* items, bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    Ref<vk::IDataLink> link;
    *out = FindLink(items, link.OutParam()) >= 0 && link;
    return STATUS_OK;
}

int CCaseFile::RemoveLink(ICollection* items)
{
    QVL_RETURN_FAIL_IF_NULL(m_links.Get());
    // No matching link leaves nothing to remove, which the removal refuses.
    Ref<vk::IDataLink> link;
    FindLink(items, link.OutParam());
    return m_links->Remove(link.Get());
}

// Finds the first link whose items equal the given ones, in any order but with the same repeats; a
// link that joins more than these items does not match. The caller receives its own reference, and
// on failure the output is left untouched.
int CCaseFile::FindLink(ICollection* items, vk::IDataLink** out)
{
    QVL_CHECK_PRECOND(out != nullptr && items != nullptr && items->GetCount() > 0);
    QVL_RETURN_FAIL_IF_NULL(m_links.Get());
    for (int i = 0; i < m_links->GetCount(); ++i) {
        Ref<vk::IDataLink> link = m_links->GetItemRef<vk::IDataLink>(i);
        Ref<ICollection2> linked;
        if (link && link->GetItems(linked.OutParam()) >= 0 && SameItems(linked.Get(), items)) {
            *out = link.Detach();
            return STATUS_OK;
        }
    }
    return STATUS_FAIL;
}

int CCaseFile::GetLinksWith(vk::IData* item, ICollection** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    QVL_RETURN_FAIL_IF_NULL(m_links.Get());
    Ref<ICollectionFactory> collections = CCaseFileFactory::Collections();
    QVL_RETURN_FAIL_IF_NULL(collections);
    Ref<ICollection> created;
    QVL_FORWARD_FAILURE(collections->CreateCollection(created.OutParam()));
    Ref<ICollection2> found = QueryRef<ICollection2>(created.Get());
    QVL_RETURN_FAIL_IF_NULL(found);
    for (int i = 0; i < m_links->GetCount(); ++i) {
        Ref<vk::IDataLink> link = m_links->GetItemRef<vk::IDataLink>(i);
        Ref<ICollection2> linked;
        // One unreadable link fails the whole search, so a caller never takes a partial result for
        // a complete one. Serialize and OnDataRemoved skip such links instead.
        QVL_RETURN_FAIL_IF(!link || link->GetItems(linked.OutParam()) < 0 || !linked);
        bool holds = false;
        linked->Contains(item, &holds);
        if (holds)
            found->Add(link.Get());
    }
    *out = found.Detach();
    return STATUS_OK;
}

int CCaseFile::RemoveLinksWith(vk::IData* item)
{
    Ref<ICollection> holding;
    QVL_RETURN_FAIL_IF(GetLinksWith(item, holding.OutParam()) < 0 || !holding);
    // The first refused removal ends the loop, and links removed before it stay removed.
    for (int i = 0; i < holding->GetCount(); ++i) {
        Ref<IObject> link;
        holding->GetItem(i, link.OutParam());
        QVL_FORWARD_FAILURE(m_links->Remove(link.Get()));
    }
    return STATUS_OK;
}

int CCaseFile::GetAutoUnlink(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_autoUnlink;
    return STATUS_OK;
}

int CCaseFile::SetAutoUnlink(bool value)
{
    m_autoUnlink = value;
    return STATUS_OK;
}

// A project without a file name gives a null string together with STATUS_OK, so callers must test
// the pointer as well as the status.
int CCaseFile::GetFileName(IString** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = nullptr;
    if (m_fileName.empty())
        return STATUS_OK;
    return CCaseFileFactory::NewString(m_fileName, out);
}

int CCaseFile::SetFileName(const char* path)
{
    QVL_CHECK_PRECOND(path != nullptr);
    m_fileName = path;
    return STATUS_OK;
}

int CCaseFile::GetFormatId(IString** out) { return CCaseFileFormats::FormatId(CCaseFileFormats::Project, out); }

int CCaseFile::Serialize(ISerializer* serializer)
{
    QVL_FORWARD_FAILURE(SerializeFolder(serializer));
    // The saver hands out the numbers that proxies carry, so a project can only be written through
    // a serializer that has a saver in its user data.
    Ref<vk::ICaseFileSaverInternal> saver = CCaseFileFormats::SaverOf(serializer);
    QVL_RETURN_NOINTERFACE_IF_NULL(saver);
    // Linked items that no folder holds are written as proxies of their own,
    // so that the links keep them when the file is read back.
    std::vector<Ref<vk::IData>> unheld;
    const int links = m_links ? m_links->GetCount() : 0;
    for (int i = 0; i < links; ++i) {
        Ref<vk::IDataLink> link = m_links->GetItemRef<vk::IDataLink>(i);
        Ref<ICollection2> items;
        if (!link || link->GetItems(items.OutParam()) < 0 || !items)
            continue;
        for (int k = 0; k < items->GetCount(); ++k) {
            Ref<vk::IData> item = items->GetItemRef<vk::IData>(k);
            bool held = false;
            // The search covers the whole tree, not only the root's direct items. A failed search
            // counts as not held, so the item is written as a proxy rather than dropped.
            if (!item || (CDataFolder::ContainsData(item.Get(), &held, false) >= 0 && held))
                continue;
            // An item that sits in several links is listed once, so it gets a single proxy.
            bool listed = false;
            for (auto& u : unheld)
                listed = listed || u.Get() == item.Get();
            if (!listed)
                unheld.push_back(item);
        }
    }
    // The array is left out when there is nothing to put in it; the deserializer accepts its
    // absence.
    if (!unheld.empty()) {
        QVL_FORWARD_FAILURE(serializer->BeginArray(CCaseFileFormats::kLinkedData));
        for (auto& item : unheld) {
            int id = -1;
            QVL_FORWARD_FAILURE(saver->GetDataId(item.Get(), &id));
            Ref<CDataProxy> proxy(new CDataProxy(item.Get(), id));
            QVL_FORWARD_FAILURE(serializer->WriteObjectElement(static_cast<vk::IDataProxy*>(proxy.Get())));
        }
        QVL_FORWARD_FAILURE(serializer->EndArray());
    }
    return serializer->WriteObject("links", m_links.Get());
}
