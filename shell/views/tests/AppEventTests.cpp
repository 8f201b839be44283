// The input events a view hands its layers: what each answers, one handled
// flag through every interface, the hold on the sender, and Qt's states as
// the events' bits.
#include "views/AppEventBase.h"
#include "views/KeyEvent.h"
#include "views/MouseEvent.h"
#include "views/MouseWheelEvent.h"

#include <vk/client/IAppEvent.h>

#include <qvl/ObjectImpl.h>

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// An object that sends events.
class CSender : public qvl::IObject, public qvl::ObjectImpl {
public:
    // Supplies the reference count that the test reads to see whether an event holds its sender.
    QVL_IMPLEMENT_OBJECT(CSender)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IObject>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IObject>(qvl::IObjectBase::IID(), this)});
    }
};

}  // namespace

TEST(AppEvents, RecordsAnswerTheirChainAndKeepOneHandledFlag)
{
    qvl::Ref<CSender> sender(new CSender);
    const int x = 10, y = 20, left = 1, ctrl = 2, delta = 120, zero = 0;
    {
        // The horizontal delta is passed as a present 0, not as null, so this record has every
        // value set.
        qvl::Ref<CMouseWheelEvent> wheel(new CMouseWheelEvent(sender.Get(), &x, &y, &zero, &delta, &left, &ctrl));
        EXPECT_EQ(sender->GetRefCount(), 2) << "the event holds its sender";
        qvl::Ref<vk::IMouseEvent> asMouse = qvl::QueryRef<vk::IMouseEvent>(wheel.Get());
        ASSERT_TRUE(asMouse);
        int kind = -1, px = 0, py = 0, buttons = 0, d = 0;
        EXPECT_EQ(asMouse->GetEventKind(&kind), 0);
        EXPECT_EQ(kind, 0);
        EXPECT_EQ(asMouse->GetPosition(&px, &py), 0);
        // Both coordinates in one number: 10 * 1000 + 20 = 10020, so swapped values would show as
        // 20010.
        EXPECT_EQ(px * 1000 + py, 10020);
        EXPECT_EQ(asMouse->GetButtons(&buttons), 0);
        EXPECT_EQ(buttons, 1);
        EXPECT_EQ(wheel->GetDelta(&d), 0);
        EXPECT_EQ(d, 120);
        // Handled through one path is handled through the other.
        static_cast<AppEventBase*>(wheel.Get())->SetHandled();
        EXPECT_TRUE(asMouse->IsHandled());
        void* out = nullptr;
        // Ids are matched in full: the same interface name with another version is refused, just
        // like the unrelated key interface after it.
        EXPECT_EQ(wheel->QueryInterface("com.velquor.vk.client.IMouseEvent/2", &out), -3);
        EXPECT_EQ(wheel->QueryInterface("com.velquor.vk.client.IKeyEvent/1.0", &out), -3);
        // A null output is answered as an unsupported interface, -3, and not with a null-pointer
        // status.
        EXPECT_EQ(wheel->QueryInterface(vk::IAppEvent::IID(), nullptr), -3);
    }
    EXPECT_EQ(sender->GetRefCount(), 1) << "released exactly once";

    // Every optional value is absent here and only the kind is given.
    qvl::Ref<CMouseEvent> bare(new CMouseEvent(nullptr, nullptr, nullptr, nullptr, nullptr, 4));
    int px = 7, py = 8, buttons = 9;
    EXPECT_EQ(bare->GetPosition(&px, &py), -1);
    // The preset 7 and 8 must survive the failed call, giving 7 * 10 + 8 = 78.
    EXPECT_EQ(px * 10 + py, 78) << "outputs untouched";
    EXPECT_EQ(bare->GetButtons(&buttons), 0);
    // Missing buttons overwrite the preset 9 with 0 and the call succeeds, unlike the missing
    // position.
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(bare->GetButtons(nullptr), -7);
    // Starts as a non-null marker that is never dereferenced, so the check proves that GetSender
    // writes null for an event without a sender.
    qvl::IObject* noSender = reinterpret_cast<qvl::IObject*>(1);
    EXPECT_EQ(bare->GetSender(&noSender), 0);
    EXPECT_EQ(noSender, nullptr);

    qvl::Ref<CKeyEvent> key(new CKeyEvent(nullptr, Qt::Key_A, 6, 1, true));
    // Key events report a null output as -4, where mouse events report a failed precondition, -7.
    EXPECT_EQ(key->GetKey(nullptr), -4);
    bool repeat = false;
    EXPECT_EQ(key->IsAutoRepeat(&repeat), 0);
    EXPECT_TRUE(repeat);
}

TEST(AppEvents, QtStatesMapToTheirBits)
{
    // Each row pairs a Qt modifier set with the application's bits. Control and Alt add up to 6,
    // while Meta and Keypad contribute nothing, so Keypad with Shift is just 1.
    struct Case {
        Qt::KeyboardModifiers modifiers;
        int expected;
    } modifiers[] = {
        {Qt::ControlModifier | Qt::AltModifier, 6},
        {Qt::ShiftModifier, 1},
        {Qt::MetaModifier, 0},
        {Qt::KeypadModifier | Qt::ShiftModifier, 1},
    };
    for (const Case& c : modifiers)
        EXPECT_EQ(AppEventBase::Modifiers(c.modifiers), c.expected);
    EXPECT_EQ(AppEventBase::Buttons(Qt::RightButton), 2) << "left released, right still held";
    // Qt's own mask for these three buttons would be 1 + 4 + 8 = 13; the expected 5 shows that the
    // back button is dropped.
    EXPECT_EQ(AppEventBase::Buttons(Qt::LeftButton | Qt::MiddleButton | Qt::BackButton), 5);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::ControlModifier | Qt::AltModifier);
    // A release must arrive as kind 2 with the mapped modifiers 6, and with Qt's key code
    // unchanged.
    qvl::Ref<CKeyEvent> key = CKeyEvent::FromQt(nullptr, release);
    int kind = 0, mods = 0, code = 0;
    key->GetEventKind(&kind);
    key->GetModifiers(&mods);
    key->GetKey(&code);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(mods, 6);
    EXPECT_EQ(code, Qt::Key_Escape);
}
