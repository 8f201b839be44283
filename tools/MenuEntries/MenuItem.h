// One context-menu entry described without the user interface: a name, the
// text shown and the command run on the clicked object.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>
#include <vk/IMenu.h>

#include <string>

class CMenuItem : public vk::IMenuItem, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CMenuItem)
    int QueryInterface(const char* id, void** out) override;

    int SetName(const char* name) override;
    int GetName(qvl::IString** out) override;
    int SetText(const char* text) override;
    int GetText(qvl::IString** out) override;
    int SetCommand(qvl::IObject* command) override;
    int GetCommand(qvl::IObject** out) override;

private:
    std::string m_name;
    std::string m_text;
    qvl::Ref<qvl::IObject> m_command;
};
