// Menu items made by the factory, with the real string factory wired in as
// the component manager wires it.
#include "MenuItemFactory.h"

#include <ServiceTestDoubles.h>

#include <gtest/gtest.h>
#include <qvl/interfaces/IModifiable.h>
#include <vk/IMenu.h>

using namespace qvl;

namespace {

// A command that only tells whether it is still alive.
class CProbeCommand : public ICommand, public ObjectImpl {
public:
    // The flag lives outside the command, so a test can read it after the command is gone; it must
    // therefore outlive the command.
    explicit CProbeCommand(bool* alive) : m_alive(alive) { *m_alive = true; }
    ~CProbeCommand() { *m_alive = false; }
    QVL_IMPLEMENT_OBJECT(CProbeCommand)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out,
                              {QueryPart<ICommand>(ICommand::IID(), this), QueryPart<ICommand>(IObject::IID(), this),
                               QueryPart<ICommand>(IObjectBase::IID(), this)});
    }
    int Execute(IObject*) override { return 0; }

private:
    bool* m_alive;
};

// Rewires the shared factory instance, so the choice also reaches items made before the call: they
// look up the string factory each time a text is asked for.
Ref<CMenuItemFactory> Factory(bool withStrings = true)
{
    Ref<CMenuItemFactory> factory;
    CMenuItemFactory::GetInstance(&factory);
    if (withStrings)
        svctest::SetImport(factory.Get(), "StringFactory", svctest::Strings().Get());
    else
        factory->ReleaseImports();
    return factory;
}

// This wires the string factory in again, so a test that wants it missing has to call
// Factory(false) after making its item.
Ref<vk::IMenuItem> NewItem() { return Factory()->CreateRef<vk::IMenuItem>(); }

std::string Text(vk::IMenuItem* item, bool name = false)
{
    Ref<IString> text;
    EXPECT_EQ(0, name ? item->GetName(text.OutParam()) : item->GetText(text.OutParam()));
    return text && text->GetString() != nullptr ? text->GetString() : "<none>";
}

}  // namespace

TEST(MenuItem, StartsWithEmptyTextsAndNoCommand)
{
    Ref<vk::IMenuItem> item = NewItem();
    ASSERT_TRUE(item);
    EXPECT_EQ("", Text(item.Get()));
    EXPECT_EQ("", Text(item.Get(), true));
    Ref<IObject> command;
    EXPECT_EQ(0, item->GetCommand(command.OutParam()));
    EXPECT_FALSE(command);
}

TEST(MenuItem, KeepsCopiesOfItsTextsAndHandsOutNewStrings)
{
    Ref<vk::IMenuItem> item = NewItem();
    std::string temporary = "Delete folder";
    ASSERT_EQ(0, item->SetText(temporary.c_str()));
    ASSERT_EQ(0, item->SetName("delete"));
    // Changes the buffer that SetText was given; an item that had kept the pointer would now show
    // "overwritten".
    temporary.assign("overwritten");
    Ref<IString> before;
    item->GetText(before.OutParam());
    ASSERT_EQ(0, item->SetText(""));
    // The string was handed out before the text was emptied, so it must still carry the old text.
    EXPECT_STREQ("Delete folder", before->GetString());
    EXPECT_EQ("", Text(item.Get()));
    EXPECT_EQ("delete", Text(item.Get(), true));
    // The null check comes before the assignment, so a refused call leaves the stored text as it
    // was.
    EXPECT_EQ(-7, item->SetText(nullptr));
    EXPECT_EQ(-7, item->SetName(nullptr));
    EXPECT_EQ("delete", Text(item.Get(), true));
    EXPECT_EQ(-7, item->GetText(nullptr));
}

TEST(MenuItem, HoldsOneCommandAndReleasesTheOneItReplaces)
{
    bool firstAlive = false;
    bool secondAlive = false;
    Ref<vk::IMenuItem> item = NewItem();
    {
        Ref<ICommand> first(new CProbeCommand(&firstAlive));
        ASSERT_EQ(0, item->SetCommand(first.Get()));
    }
    // The block's own reference is gone by now; the item alone keeps the command alive.
    EXPECT_TRUE(firstAlive);
    {
        Ref<ICommand> second(new CProbeCommand(&secondAlive));
        ASSERT_EQ(0, item->SetCommand(second.Get()));
    }
    EXPECT_FALSE(firstAlive);
    EXPECT_EQ(-7, item->SetCommand(nullptr));
    Ref<IObject> command;
    ASSERT_EQ(0, item->GetCommand(command.OutParam()));
    EXPECT_TRUE(QueryRef<ICommand>(command.Get()));
    // GetCommand gave out a reference of its own, so both this one and the item's must go before
    // the second command dies.
    command = nullptr;
    item = nullptr;
    EXPECT_FALSE(secondAlive);
}

TEST(MenuItemFactory, AnswersItsFacesAndRefusesANullOut)
{
    Ref<CMenuItemFactory> factory = Factory();
    EXPECT_EQ(-4, factory->CreateObject(nullptr));
    for (const char* id : {IFactory::IID(), IImportsContainer::IID(), IQVLPlugin::IID(), IConstQVLPlugin::IID()}) {
        Ref<IObject> face;
        EXPECT_EQ(0, factory->QueryInterface(id, reinterpret_cast<void**>(face.OutParam()))) << id;
    }
    Ref<IObject> item;
    ASSERT_EQ(0, factory->CreateObject(item.OutParam()));
    EXPECT_TRUE(QueryRef<vk::IMenuItem>(item.Get()));
    void* none = nullptr;
    // An id outside the item's table is answered with -3.
    EXPECT_EQ(-3, item->QueryInterface("com.velquor.vk.IMenu/1.0", &none));
}

TEST(MenuItemFactory, ItemsHandOutNoStringWithoutTheStringFactory)
{
    Ref<vk::IMenuItem> item = NewItem();
    item->SetText("Delete project");
    // The item keeps its text meanwhile, which is why the same text comes back once the factory is
    // wired in again.
    Factory(false);
    EXPECT_EQ("<none>", Text(item.Get()));
    Factory(true);
    EXPECT_EQ("Delete project", Text(item.Get()));
}
