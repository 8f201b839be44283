// What a menu plug-in needs of the application in its tests: a main window
// to put its menus in, and a record of the data it asks to open in new view
// tabs. MenuTexts lists a menu's entries as a user reads them.
#pragma once

#include <HostDouble.h>

#include <vk/IData.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include <string>
#include <vector>

namespace toolstest {

class CMenuHost : public shelltest::CHostDouble {
public:
    int GetMainWindow(QMainWindow** out) override
    {
        *out = window;
        return window != nullptr ? 0 : -1;
    }
    int OpenData(vk::IData* data, qvl::IObject*) override
    {
        qvl::Ref<qvl::IString> name;
        data->GetName(name.OutParam());
        opened.push_back(name && name->GetString() != nullptr ? name->GetString() : "");
        return 0;
    }
    qvl::IObject* Application() { return static_cast<vk::IApplication8*>(this); }

    QMainWindow* window = nullptr;
    std::vector<std::string> opened;
};

// The texts of a menu's entries, separators as "--".
inline std::vector<std::string> MenuTexts(QMenu* menu)
{
    std::vector<std::string> texts;
    for (QAction* action : menu->actions())
        texts.push_back(action->isSeparator() ? "--" : action->text().toStdString());
    return texts;
}

}  // namespace toolstest
