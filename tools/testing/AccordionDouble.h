// An accordion that holds the panels it is given, as long as their handles
// live, and remembers their titles and identifiers.
#pragma once

#include <qvl/ObjectImpl.h>
#include <vk/client/IAccordion.h>

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

namespace toolstest {

class CPanel : public vk::IPanelDialog, public qvl::ObjectImpl {
public:
    explicit CPanel(QWidget* widget) : widget(widget) {}
    ~CPanel() { delete widget.data(); }
    QVL_IMPLEMENT_OBJECT(CPanel)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IPanelDialog>(vk::IPanelDialog::IID(), this),
                                    qvl::QueryPart<vk::IPanelDialog>(qvl::IObject::IID(), this)});
    }
    int GetItem(QTreeWidgetItem** out) override
    {
        *out = nullptr;
        return -2;
    }
    QPointer<QWidget> widget;
};

class CAccordion : public vk::IAccordion, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CAccordion)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IAccordion>(vk::IAccordion::IID(), this),
                                    qvl::QueryPart<vk::IAccordion>(qvl::IObject::IID(), this)});
    }
    int AddDialog(const char* title, const char* panelId, int, QWidget* widget, bool, vk::IPanelDialog** out) override
    {
        titles.push_back(title);
        ids.push_back(panelId);
        widget->setParent(&area);
        shown = widget;
        *out = qvl::Ref<vk::IPanelDialog>(new CPanel(widget)).Detach();
        return 0;
    }
    int GetWidget(QWidget** out) override
    {
        *out = &area;
        return 0;
    }
    QWidget area;
    QPointer<QWidget> shown;
    std::vector<std::string> titles;
    std::vector<std::string> ids;
};

}  // namespace toolstest
