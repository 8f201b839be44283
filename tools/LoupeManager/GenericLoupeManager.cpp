/*
 * Makes, finds and releases magnifiers for the concrete managers, which add the placing step and
 * the events. Creation first looks the view up in the list, and only for an unlisted one builds a
 * CMagnifierView, sets its geometry, has the subclass place it, lists it and announces it. Removal
 * runs the other way: off the list first, then the event. Size and alignment read from the
 * configuration reach magnifiers created afterwards; those already listed keep their geometry.
 */
#include "GenericLoupeManager.h"

#include "MagnifierView.h"
#include "MagnifierViewWidget.h"

#include <qvl/interfaces/IString.h>

#include <QString>

#include <algorithm>

CGenericLoupeManager::CGenericLoupeManager(int sizeMode, float width, float height, int alignment)
    : m_sizeMode(sizeMode), m_size{width, height}, m_alignment(alignment)
{
}

CGenericLoupeManager::~CGenericLoupeManager() = default;

int CGenericLoupeManager::ReadAlignment(qvl::IConfig* config)
{
    QVL_RETURN_EPOINTER_IF_NULL(config);
    qvl::Ref<qvl::IString> text;
    // A missing, empty-handed or null text keeps the present alignment and still counts as
    // success, so the key is optional.
    if (config->GetString("Alignment", text.OutParam(), 0) < 0 || !text || text->GetString() == nullptr)
        return qvl::STATUS_OK;
    static const struct {
        const char* name;
        int alignment;
    } kNames[] = {{"TopLeft", 9}, {"TopRight", 10}, {"BottomLeft", 17}, {"BottomRight", 18}, {"Center", 36}};
    const QString value = QString::fromUtf8(text->GetString());
    // Case is ignored, so "bottomright" stores 18. A name outside the table matches nothing and
    // leaves m_alignment as it was.
    for (const auto& entry : kNames) {
        if (value.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            m_alignment = entry.alignment;
            break;
        }
    }
    return qvl::STATUS_OK;
}

int CGenericLoupeManager::ReadSize(qvl::IConfig* config, const char* widthKey, const char* heightKey)
{
    QVL_RETURN_EPOINTER_IF_NULL(config);
    double width = 0.0, height = 0.0;
    // Both lengths must be readable before either is stored: with only the width present, the old
    // pair stays whole.
    if (config->GetDouble(widthKey, &width, 0) >= 0 && config->GetDouble(heightKey, &height, 0) >= 0) {
        m_size[0] = static_cast<float>(width);
        m_size[1] = static_cast<float>(height);
    }
    QVL_FORWARD_FAILURE(ReadAlignment(config));
    return qvl::STATUS_OK;
}

qvl::Ref<vk::IInternalMagnifierView> CGenericLoupeManager::FindMagnifierOfView(qvl::IObject* view)
{
    // Magnifiers that cannot name their view are skipped, not treated as an error.
    for (const auto& magnifier : m_magnifiers) {
        qvl::Ref<vk::IDataView> shown;
        if (magnifier->GetDataView(shown.OutParam()) < 0 || !shown)
            continue;
        // The very pointer the view was handed out as.
        if (static_cast<qvl::IObject*>(shown.Get()) == view)
            return magnifier;
    }
    return qvl::Ref<vk::IInternalMagnifierView>();
}

int CGenericLoupeManager::EraseMagnifier(vk::IMagnifierView* magnifier)
{
    QVL_RETURN_EPOINTER_IF_NULL(magnifier);
    auto found = std::find_if(m_magnifiers.begin(), m_magnifiers.end(),
                              [magnifier](const qvl::Ref<vk::IInternalMagnifierView>& listed) {
                                  return static_cast<vk::IMagnifierView*>(listed.Get()) == magnifier;
                              });
    // An unlisted magnifier fails here, which also keeps DoRemoveMagnifier from firing an event
    // for it.
    QVL_RETURN_FAIL_IF(found == m_magnifiers.end());
    m_magnifiers.erase(found);
    return qvl::STATUS_OK;
}

int CGenericLoupeManager::RemoveAllMagnifiers()
{
    // The swap empties the member list before the references are dropped at the end of the
    // function, so code that runs during a magnifier's destruction finds no entries. No removed
    // event is fired.
    std::vector<qvl::Ref<vk::IInternalMagnifierView>> released;
    released.swap(m_magnifiers);
    return qvl::STATUS_OK;
}

int CGenericLoupeManager::DoCreateMagnifier(qvl::IObject* view, vk::IMagnifierView** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(view);
    QVL_RETURN_EPOINTER_IF_NULL(out);
    // A repeated request returns the listed magnifier with its own reference for the caller;
    // geometry, placement and event are not repeated.
    if (qvl::Ref<vk::IInternalMagnifierView> existing = FindMagnifierOfView(view)) {
        *out = existing.Detach();
        return qvl::STATUS_OK;
    }
    qvl::Ref<vk::IDataView8> dataView = qvl::QueryRef<vk::IDataView8>(view);
    QVL_RETURN_FAIL_IF_NULL(dataView);
    qvl::Ref<vk::IMagnifierView> created(static_cast<vk::IInternalMagnifierView*>(new CMagnifierView(dataView.Get())));
    qvl::Ref<vk::IInternalMagnifierView> magnifier = qvl::QueryRef<vk::IInternalMagnifierView>(created.Get());
    QVL_RETURN_FAIL_IF_NULL(magnifier);
    // A failure here or in the placing step returns before the magnifier is listed or announced,
    // and leaves *out untouched.
    QVL_FORWARD_FAILURE(magnifier->SetGeometry(m_sizeMode, m_alignment, m_size));
    QVL_FORWARD_FAILURE(PlaceNewMagnifier(magnifier.Get(), view));
    // Listed before the event, so a handler that looks the view up already finds its magnifier.
    m_magnifiers.push_back(magnifier);
    FireMagnifierAdded(magnifier.Get());
    *out = magnifier.Detach();
    return qvl::STATUS_OK;
}

int CGenericLoupeManager::DoRemoveMagnifierOfView(qvl::IObject* view)
{
    QVL_RETURN_EPOINTER_IF_NULL(view);
    qvl::Ref<vk::IInternalMagnifierView> magnifier = FindMagnifierOfView(view);
    // A view without a magnifier gives null here, which EraseMagnifier rejects, so the call fails
    // and no event is fired.
    QVL_FORWARD_FAILURE(DoRemoveMagnifier(magnifier.Get()));
    return qvl::STATUS_OK;
}

int CGenericLoupeManager::DoRemoveMagnifier(vk::IMagnifierView* magnifier)
{
    // The list may hold the last reference; this one keeps the magnifier alive until the removed
    // event has been delivered.
    qvl::Ref<vk::IMagnifierView> held(magnifier);
    QVL_FORWARD_FAILURE(EraseMagnifier(magnifier));
    FireMagnifierRemoved(magnifier);
    return qvl::STATUS_OK;
}
