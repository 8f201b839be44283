// The application host as a metadata panel plug-in meets it: its data tab
// holds the shell's real accordion, which can be made to refuse panels.
#pragma once

#include "AccordionWrapper.h"
#include "HostDouble.h"
#include "TestApplication.h"
#include "VkAccordion.h"

#include <ProxyDouble.h>

#include <QPointer>

#include <string>
#include <vector>

namespace metatest {

class CPanelHost : public shelltest::CHostDouble {
public:
    CPanelHost()
    {
        TestApplication();
        accordion = new CVkAccordion(nullptr, nullptr, 0, "data");
        wrapper = qvl::Ref<CAccordionWrapper>(new CAccordionWrapper(accordion));
    }
    int GetAccordion(const char* tab, vk::IAccordion** out) override
    {
        tabs.push_back(tab);
        if (!offer)
            return -1;
        *out = qvl::Ref<vk::IAccordion>(static_cast<vk::IAccordion1*>(wrapper.Get())).Detach();
        return 0;
    }
    // The host as the "Application" import hands it over.
    qvl::Ref<qvl::IObject> Import() { return qvltest::ProxyOf(static_cast<vk::IApplication8*>(this)); }
    // The panel identifiers in the accordion, top to bottom.
    std::vector<std::string> Panels() const
    {
        std::vector<std::string> panels;
        for (int i = 0; accordion && i < accordion->topLevelItemCount(); ++i)
            panels.push_back(accordion->topLevelItem(i)->data(0, Qt::UserRole + 10).toString().toStdString());
        return panels;
    }

    QPointer<CVkAccordion> accordion;
    qvl::Ref<CAccordionWrapper> wrapper;
    std::vector<std::string> tabs;
    bool offer = true;
};

}  // namespace metatest
