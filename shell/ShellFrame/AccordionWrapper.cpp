/*
 * Adds panels to one accordion and hands each back as a reference-counted object. Visibility runs
 * at two levels: SetPanelVisible and IsPanelVisible go to the application, while
 * SetPanelVisibilityInAccordion touches this widget alone. AddDialog joins them by applying the
 * application's answer to the new panel.
 */
#include "AccordionWrapper.h"

#include "AccordionItemWrapper.h"
#include "Application.h"
#include "VkAccordion.h"

#include <qvl/helpers/Logger.h>

namespace {
// The wrapper's lines carry its own name as their source, as every panel
// plug-in's log reader knows them.
qvl::internal::LogStream<CApplication> Log(int line)
{
    // The line comes from the caller, since __LINE__ taken here would be the same for both
    // messages.
    return qvl::internal::LogStream<CApplication>("Main", qvl::LOG_DEBUG, std::string("CAccordionWrapper::AddDialog"),
                                                  "CAccordionWrapper", line);
}
}  // namespace

CAccordionWrapper::CAccordionWrapper(CVkAccordion* accordion) : m_accordion(accordion) {}

CAccordionWrapper::~CAccordionWrapper()
{
    // A Qt parent may have deleted the widget already; the guarded pointer is then null, which
    // avoids a second delete.
    if (m_accordion)
        delete m_accordion.data();
}

int CAccordionWrapper::QueryInterface(const char* id, void** out)
{
    if (out == nullptr)
        return qvl::STATUS_NO_INTERFACE;
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IAccordion1>(vk::IAccordion1::IID(), this),
                                qvl::QueryPart<vk::IAccordion1>(vk::IAccordion::IID(), this),
                                qvl::QueryPart<vk::IAccordion1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IAccordion1>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<vk::IAccordion1>(CAccordionWrapper::IID(), this)});
}

int CAccordionWrapper::AddDialog(const char* title, const char* panelId, int order, QWidget* widget, bool expanded,
                                 vk::IPanelDialog** out)
{
    QVL_CHECK_PRECOND_AT(m_accordion, "CAccordionWrapper", __LINE__);
    Log(__LINE__) << "Add \"" << (title ? title : "") << "\" panel [id: \"" << (panelId ? panelId : "") << "\"]";
    CAccordionItem* item = m_accordion->AddNamedPanel(
        QString::fromUtf8(title ? title : ""), QString::fromUtf8(panelId ? panelId : ""), order, widget, expanded);
    QVL_RETURN_FAIL_IF_NULL_AT(item, "CAccordionWrapper", __LINE__);
    Log(__LINE__) << "Success";
    // The status of the query is ignored, so the panel is shown unless the application writes
    // false here.
    bool visible = true;
    IsPanelVisible(panelId, &visible);
    SetPanelVisibilityInAccordion(panelId, visible);
    qvl::Ref<CAccordionItemWrapper> wrapper(new CAccordionItemWrapper(item));
    // Without an out pointer the local reference is the last one, so returning destroys the
    // wrapper and removes the panel just added.
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    // This reference belongs to the caller; the local one ends with the scope.
    wrapper->AddRef();
    *out = wrapper.Get();
    return qvl::STATUS_OK;
}

int CAccordionWrapper::GetWidget(QWidget** out)
{
    // Once the widget has been deleted, this still succeeds but gives null.
    QVL_CHECK_PRECOND_AT(out != nullptr, "CAccordionWrapper", __LINE__);
    *out = m_accordion.data();
    return qvl::STATUS_OK;
}

int CAccordionWrapper::GetAccordionWidget(QWidget** out) { return GetWidget(out); }

int CAccordionWrapper::SetPanelVisible(const char* panelId, bool visible)
{
    qvl::Ref<CApplication> app;
    CApplication::GetInstance(&app);
    return app->SetPanelVisible(panelId, visible);
}

int CAccordionWrapper::IsPanelVisible(const char* panelId, bool* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, "CAccordionWrapper", __LINE__);
    qvl::Ref<CApplication> app;
    CApplication::GetInstance(&app);
    return app->IsPanelVisible(panelId, out);
}

int CAccordionWrapper::SetPanelVisibilityInAccordion(const char* panelId, bool visible)
{
    QVL_CHECK_PRECOND_AT(m_accordion, "CAccordionWrapper", __LINE__);
    return m_accordion->SetPanelVisible(QString::fromUtf8(panelId ? panelId : ""), visible);
}
