#include "MenuItem.h"

#include "MenuItemFactory.h"

// The source that this file's check lines name.
namespace {
const char* const kCheckSource = "Src/MenuItem";
}  // namespace

using namespace qvl;

namespace {

// Strings come from the factory's import at each call: items keep no
// reference to the factory. Without the import the caller gets no string.
int MakeString(const std::string& text, IString** out)
{
    QVL_CHECK_PRECOND_AT(out, kCheckSource, __LINE__);
    *out = nullptr;
    Ref<IStringFactory> strings = CMenuItemFactory::GetImport<IStringFactory>("StringFactory");
    if (strings)
        strings->CreateString(text.c_str(), out);
    return STATUS_OK;
}

}  // namespace

int CMenuItem::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(
        id, out,
        {QueryPart<vk::IMenuItem>(vk::IMenuItem::IID(), this), QueryPart<vk::IMenuItem>(IObject::IID(), this),
         QueryPart<vk::IMenuItem>(IObjectBase::IID(), this)});
}

int CMenuItem::SetName(const char* name)
{
    QVL_CHECK_PRECOND_AT(name, kCheckSource, __LINE__);
    m_name = name;
    return STATUS_OK;
}

int CMenuItem::GetName(IString** out) { return MakeString(m_name, out); }

int CMenuItem::SetText(const char* text)
{
    QVL_CHECK_PRECOND_AT(text, kCheckSource, __LINE__);
    m_text = text;
    return STATUS_OK;
}

int CMenuItem::GetText(IString** out) { return MakeString(m_text, out); }

int CMenuItem::SetCommand(IObject* command)
{
    QVL_CHECK_PRECOND_AT(command, kCheckSource, __LINE__);
    m_command = command;
    return STATUS_OK;
}

int CMenuItem::GetCommand(IObject** out)
{
    QVL_CHECK_PRECOND_AT(out, kCheckSource, __LINE__);
    *out = Ref<IObject>(m_command).Detach();
    return STATUS_OK;
}
