// The model item, its factory, the node numbering and the colour check.
#include "ColorChecker.h"
#include "MeshIntake.h"
#include "ModelGraphs.h"
#include "NodeIds.h"
#include "TriModel.h"
#include "TriModelFactory.h"

#include <qvl/interfaces/IObject.h>
#include <qvl/interfaces/IString.h>

#include <ProxyDouble.h>
#include <ServiceTestDoubles.h>
#include <String.h>

#include <osg/LOD>
#include <osg/Switch>
#include <osg/MatrixTransform>
#include <osg/UserDataContainer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using qvl::Ref;

namespace {

// Records what the model's Updated event delivers. The reference counting is a stub because the
// receiver lives on a test's stack: AddRef and Release return a constant and never delete, so the
// test that subscribes it must also unsubscribe it.
class CountingReceiver : public qvl::INotifiable3 {
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int QueryInterfaceAlias(const char* id, void** out) override { return QueryInterface(id, out); }
    int QueryInterface(const char*, void**) override { return qvl::STATUS_NO_INTERFACE; }
    bool IsUnique() override { return false; }
    int32_t GetRefCount() override { return 1; }
    void Subscribe(qvl::INotifiable3*, uintptr_t) override {}
    void Unsubscribe(qvl::INotifiable3*) override {}
    uint32_t GetOwnerThreadId() override { return 0; }
    int32_t SetOwnerThreadId(uint32_t) override { return 0; }
    // Keeps just the last event name and argument, while the count shows whether one change raised
    // one call. The sender, interface id and cookie are ignored.
    int Notify(qvl::IObject* sender, const char* iid, const char* event, qvl::IObject* argument,
               uintptr_t cookie) override
    {
        ++calls;
        lastEvent = event;
        lastArgument = argument;
        return 0;
    }
    int calls = 0;
    std::string lastEvent;
    // Starts at a non-null dummy address that is never dereferenced, so a null found here later
    // proves that Notify ran and was handed a null argument.
    qvl::IObject* lastArgument = reinterpret_cast<qvl::IObject*>(1);
};

template <class I>
Ref<I> As(qvl::IObjectBase* object)
{
    Ref<I> view;
    object->QueryInterface(I::IID(), reinterpret_cast<void**>(view.OutParam()));
    return view;
}

TEST(NodeNumbering, NumbersEveryNodeOnceDepthFirstInPreOrder)
{
    // build creates a graph, returns its root and fills the vector with raw pointers; ids holds
    // the expected number at the same index. The pointers stay valid because the returned root
    // owns the graph.
    struct Case {
        const char* what;
        std::function<osg::ref_ptr<osg::Group>(std::vector<osg::Node*>&)> build;
        std::vector<unsigned int> ids;
    };
    const std::vector<Case> cases = {
        {"root with two geodes",
         [](std::vector<osg::Node*>& nodes) {
             osg::ref_ptr<osg::Group> root = new osg::Group;
             root->addChild(new osg::Geode);
             root->addChild(new osg::Geode);
             nodes = {root.get(), root->getChild(0), root->getChild(1)};
             return root;
         },
         {0, 1, 2}},
        {"subtree before the next sibling, switch children off included",
         [](std::vector<osg::Node*>& nodes) {
             osg::ref_ptr<osg::Group> root = new osg::Group;
             osg::ref_ptr<osg::Switch> a = new osg::Switch;
             // Both children are added switched off. A visitor that follows active children would
             // pass them by and give the root's second geode 2 instead of 4.
             a->addChild(new osg::Geode, false);
             a->addChild(new osg::MatrixTransform, false);
             root->addChild(a.get());
             root->addChild(new osg::Geode);
             nodes = {root.get(), a.get(), a->getChild(0), a->getChild(1), root->getChild(1)};
             return root;
         },
         {0, 1, 2, 3, 4}},
        {"a node under two parents keeps the number of its second visit",
         [](std::vector<osg::Node*>& nodes) {
             osg::ref_ptr<osg::Group> root = new osg::Group;
             osg::ref_ptr<osg::Group> a = new osg::Group, b = new osg::Group;
             // One geode under two parents makes five visits to four nodes: root 0, a 1, shared 2,
             // b 3, shared again 4. The later visit overwrites the 2, so no node ends up with that
             // number.
             osg::ref_ptr<osg::Geode> shared = new osg::Geode;
             a->addChild(shared.get());
             b->addChild(shared.get());
             root->addChild(a.get());
             root->addChild(b.get());
             nodes = {root.get(), a.get(), shared.get(), b.get()};
             return root;
         },
         {0, 1, 4, 3}},
    };
    for (const Case& c : cases) {
        std::vector<osg::Node*> nodes;
        osg::ref_ptr<osg::Group> root = c.build(nodes);
        // The second pass runs over nodes that already carry ids. It must start again from 0 and
        // replace the value, which the count of one user object below confirms; appending would
        // give two.
        for (int pass = 0; pass < 2; ++pass) {
            vk::NumberNodes(root.get());
            for (size_t i = 0; i < nodes.size(); ++i) {
                EXPECT_EQ(c.ids[i], modeltest::IdOf(*nodes[i])) << c.what << ", node " << i << ", pass " << pass;
                EXPECT_EQ(1u, nodes[i]->getUserDataContainer()->getNumUserObjects()) << c.what;
            }
        }
    }
}

// The id is looked up by name but may have been stored with another type. The test puts a string
// there, between two unrelated values, and expects an unsigned value in the same slot with the
// neighbours still counted.
TEST(NodeNumbering, ReplacesAnIdOfAnotherTypeAtItsIndex)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->setUserValue("before", std::string("x"));
    root->setUserValue("id", std::string("text"));
    root->setUserValue("after", 2.5);
    vk::NumberNodes(root.get());
    osg::UserDataContainer* container = root->getUserDataContainer();
    // Three objects before and three after: the old id was swapped, not joined by a second one.
    // This is asserted because index 1 is read below.
    ASSERT_EQ(3u, container->getNumUserObjects());
    EXPECT_EQ(1u, container->getUserObjectIndex("id"));
    EXPECT_STREQ("UIntValueObject", container->getUserObject(1)->className());
    EXPECT_EQ(0u, modeltest::IdOf(*root));
}

// Builds uncoloured tetrahedra in places a visitor could miss (a child switched off, one under a
// transform, one in a distant LOD range) and checks that a single visitor gives them the same
// array object, not merely equal colours.
TEST(ColorCheck, GivesUncolouredGeometriesOneSharedWhiteAndKeepsTheRest)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::Switch> off = new osg::Switch;
    osg::ref_ptr<osg::Geode> plain = modeltest::Tetrahedron();
    off->addChild(plain.get(), false);
    root->addChild(off.get());
    osg::ref_ptr<osg::Geode> second = modeltest::Tetrahedron(5);
    // A colour array that is present but empty still counts as a colour array: the geometry must
    // keep this very object and its per-vertex binding.
    osg::ref_ptr<osg::Vec4Array> empty = new osg::Vec4Array;
    osg::ref_ptr<osg::Geometry> coloured = new osg::Geometry;
    coloured->setColorArray(empty.get(), osg::Array::BIND_PER_VERTEX);
    second->addDrawable(coloured.get());
    osg::ref_ptr<modeltest::Marker> marker = new modeltest::Marker;
    second->addDrawable(marker.get());
    osg::ref_ptr<osg::MatrixTransform> transform = new osg::MatrixTransform;
    transform->addChild(second.get());
    root->addChild(transform.get());
    osg::ref_ptr<osg::LOD> detail = new osg::LOD;
    osg::ref_ptr<osg::Geode> far = modeltest::Tetrahedron(7);
    // The range starts at 100, so a traversal that picks LOD children by an eye distance of 0
    // would select nothing here and leave this geometry without its white.
    detail->addChild(far.get(), 100.0f, 1000.0f);
    root->addChild(detail.get());

    vk::CColorCheckerVisitor check;
    root->accept(check);
    EXPECT_EQ(plain->getDrawable(0)->asGeometry()->getColorArray(), far->getDrawable(0)->asGeometry()->getColorArray());

    const osg::Geometry* first = plain->getDrawable(0)->asGeometry();
    const osg::Geometry* other = second->getDrawable(0)->asGeometry();
    // Two missing arrays would also compare equal, so the pointer comparisons prove sharing only
    // together with this check.
    ASSERT_NE(nullptr, first->getColorArray());
    EXPECT_EQ(first->getColorArray(), other->getColorArray());
    const auto* white = dynamic_cast<const osg::Vec4Array*>(first->getColorArray());
    ASSERT_NE(nullptr, white);
    ASSERT_EQ(1u, white->size());
    EXPECT_EQ(osg::Vec4(1, 1, 1, 1), (*white)[0]);
    // The array has one element for the whole geometry, which fits an overall binding; a
    // per-vertex binding would need one colour for each vertex.
    EXPECT_EQ(osg::Array::BIND_OVERALL, first->getColorArray()->getBinding());
    EXPECT_EQ(empty.get(), coloured->getColorArray());
    EXPECT_EQ(osg::Array::BIND_PER_VERTEX, coloured->getColorArray()->getBinding());
    EXPECT_EQ(3u, second->getNumDrawables());
    // The marker keeps its place behind the two geometries, so the visitor neither removed nor
    // reordered drawables.
    EXPECT_EQ(marker.get(), second->getDrawable(2));
}

// Goes through the model's views in one sequence: the node, the interface ids it answers, then the
// file data. The later checks build on the file name set on the way, so their order matters.
TEST(TriModel, AnswersItsViewsAndKeepsNameAndFileName)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    Ref<vk::ITriModel> model = modeltest::MakeModel(root.get(), "gem 12.osgt");
    osg::Node* node = nullptr;
    EXPECT_EQ(0, model->GetNode(&node));
    EXPECT_EQ(root.get(), node);
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, model->GetNode(nullptr));

    void* none = nullptr;
    // The refused id is a 1.1 version of the file data interface, while both 1.0 and 1.1 of
    // IOSGTriModel are answered: the version is part of the id and is matched with it.
    EXPECT_EQ(qvl::STATUS_NO_INTERFACE, model->QueryInterface("com.velquor.vk.IFileData/1.1", &none));
    for (const char* id :
         {"com.velquor.vk.ITriModel/1.1", "com.velquor.vk.IOSGTriModel/1.1", "com.velquor.vk.IOSGTriModel/1.0",
          "com.velquor.vk.IData/1.0", "com.velquor.general.qvl.IUserDataContainer/1.0"}) {
        Ref<qvl::IObjectBase> view;
        EXPECT_EQ(0, model->QueryInterface(id, reinterpret_cast<void**>(view.OutParam()))) << id;
    }

    Ref<vk::IFileData> file = As<vk::IFileData>(model.Get());
    // Starts as true so that the expected false must have been written by the call. The same flag
    // is reused after SetFileName for the opposite answer.
    bool has = true;
    EXPECT_EQ(0, file->HasFileName(&has));
    EXPECT_FALSE(has);
    // The check lines name the model as its callers know it.
    testing::internal::CaptureStdout();
    EXPECT_EQ(qvl::STATUS_PRECONDITION, file->HasFileName(nullptr));
    EXPECT_EQ(0u, testing::internal::GetCapturedStdout().find("QVL_CHECK_PRECOND: [CTriModel:"));
    Ref<qvl::IString> text;
    ASSERT_EQ(0, file->GetFileName(text.OutParam()));
    EXPECT_STREQ("", text->GetString());
    EXPECT_EQ(0, file->SetFileName("/stones/gem 12.osgt"));
    EXPECT_EQ(0, file->HasFileName(&has));
    EXPECT_TRUE(has);
    ASSERT_EQ(0, file->GetFileName(text.OutParam()));
    EXPECT_STREQ("/stones/gem 12.osgt", text->GetString());
    // Setting a file name leaves the name alone: this is still the text given to MakeModel, and
    // not a part cut from the path.
    ASSERT_EQ(0, file->GetName(text.OutParam()));
    EXPECT_STREQ("gem 12.osgt", text->GetString());
    ASSERT_EQ(0, file->GetType(text.OutParam()));
    EXPECT_STREQ("3D", text->GetString());
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, file->SetName(nullptr));
    // Nothing plays a model: its controller is null, written over what the
    // caller's pointer held.
    qvl::IObject* controller = model.Get();
    EXPECT_EQ(0, file->GetController(&controller));
    EXPECT_EQ(nullptr, controller);
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, file->GetController(nullptr));
}

TEST(TriModel, TextsComeFromThePluginsStringFactory)
{
    Ref<svctest::CNotingStrings> strings(new svctest::CNotingStrings());
    Ref<vk::CMeshIntake> loader;
    ASSERT_EQ(0, vk::CMeshIntake::GetInstance(&loader));
    // Must come before the getters run, since the strings they return are expected to be made by
    // this factory and noted in its texts.
    ASSERT_EQ(0, qvltest::SetImport(loader.Get(), "StringFactory", strings.Get()));
    Ref<vk::ITriModel> model = modeltest::MakeModel(new osg::Group(), "cut stone");
    Ref<vk::IFileData> file = As<vk::IFileData>(model.Get());
    EXPECT_EQ(0, file->SetFileName("/stones/a.osgt"));
    Ref<qvl::IString> text;
    EXPECT_EQ(0, file->GetName(text.OutParam()));
    EXPECT_EQ(0, file->GetType(text.OutParam()));
    EXPECT_EQ(0, file->GetFileName(text.OutParam()));
    // Compares the whole list in call order: one string for each getter, and none for creating the
    // model or setting its file name.
    EXPECT_EQ(strings->texts, (std::vector<std::string>{"cut stone", "3D", "/stones/a.osgt"}));
    loader->ReleaseImports();
}

// Follows one receiver through a manual notification, a refused null node, the same root set again
// and a change to a descendant. The running count of 1, 1, 2 and 3 shows which steps raise the
// event.
TEST(TriModel, SetNodeRenumbersAndRaisesUpdatedOnce)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::Group> child = new osg::Group;
    child->addChild(new osg::Geode);
    root->addChild(child.get());
    Ref<vk::ITriModel> model = modeltest::MakeModel(root.get());
    EXPECT_EQ(1u, modeltest::IdOf(*child));

    auto* model1 = static_cast<vk::ITriModel1*>(model.Get());
    CountingReceiver receiver;
    // The last argument switches the subscription on; the same receiver and cookie 7 are passed
    // with false at the end to switch it off.
    model1->UpdatedEvent(&receiver, 7, true);
    EXPECT_EQ(0, model1->NotifyUpdated());
    EXPECT_EQ(1, receiver.calls);
    EXPECT_EQ("Updated", receiver.lastEvent);
    EXPECT_EQ(nullptr, receiver.lastArgument);

    Ref<vk::IOSGTriModel1> osgModel = As<vk::IOSGTriModel1>(model.Get());
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, osgModel->SetNode(nullptr));
    // The refused null must not notify, so the count is still the one from NotifyUpdated.
    EXPECT_EQ(1, receiver.calls);
    // The new root hangs only under the old one, which the model lets go.
    osg::Group* descendant = child.get();
    // Drops the test's own reference, leaving the raw pointer valid only through the graph. Once
    // root is cleared as well, the model's hold on the old root is what keeps this node alive.
    child = nullptr;
    // Plants a stale number to show that setting the root the model already has still renumbers
    // it, from 99 back to 0, and raises the event.
    root->setUserValue("id", 99u);
    EXPECT_EQ(0, osgModel->SetNode(root.get()));
    EXPECT_EQ(0u, modeltest::IdOf(*root));
    EXPECT_EQ(2, receiver.calls);
    root = nullptr;
    // The model has to take its reference to the new node before it gives up the old root; in the
    // other order the descendant would be destroyed along with its parent.
    EXPECT_EQ(0, osgModel->SetNode(descendant));
    // One reference remains, the model's: the old parent is gone and nothing was left behind by
    // the exchange.
    EXPECT_EQ(1, descendant->referenceCount());
    EXPECT_EQ(0u, modeltest::IdOf(*descendant));
    // The geode was 2 under the old root (root 0, child 1, geode 2) and is 1 now that its parent
    // is the root.
    EXPECT_EQ(1u, modeltest::IdOf(*descendant->getChild(0)));
    EXPECT_EQ(3, receiver.calls);
    // The receiver is declared after the model and so is destroyed before it; the subscription has
    // to end while both exist.
    model1->UpdatedEvent(&receiver, 7, false);
    model1->NotifyUpdated();
    EXPECT_EQ(3, receiver.calls);
}

TEST(TriModel, CopyWithNodeKeepsOnlyTheNameAndSharesTheGivenGraph)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    Ref<vk::ITriModel> model = modeltest::MakeModel(root.get(), "rough");
    Ref<vk::IFileData> file = As<vk::IFileData>(model.Get());
    file->SetFileName("/stones/rough.mme");
    Ref<qvl::IUserDataContainer> user = As<qvl::IUserDataContainer>(model.Get());
    // The value stored is a view of the model itself, which is why the test clears the user data
    // again before it ends.
    user->SetUserData("key", file.Get());

    osg::ref_ptr<osg::Group> other = new osg::Group;
    other->addChild(new osg::Geode);
    // The given graph arrives with a number of its own; the copy numbers it afresh, so 5 becomes 0
    // on the caller's node, not on a clone.
    other->setUserValue("id", 5u);
    Ref<vk::IOSGTriModel> osgModel = As<vk::IOSGTriModel>(model.Get());
    Ref<vk::ITriModel> copy;
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, osgModel->CreateCopyWithNode(nullptr, copy.OutParam()));
    EXPECT_EQ(nullptr, copy.Get());
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, osgModel->CreateCopyWithNode(other.get(), nullptr));
    ASSERT_EQ(0, osgModel->CreateCopyWithNode(other.get(), copy.OutParam()));
    osg::Node* node = nullptr;
    copy->GetNode(&node);
    EXPECT_EQ(other.get(), node);
    EXPECT_EQ(0u, modeltest::IdOf(*other));
    Ref<vk::IFileData> copyFile = As<vk::IFileData>(copy.Get());
    bool has = true;
    copyFile->HasFileName(&has);
    EXPECT_FALSE(has);
    Ref<qvl::IString> name;
    copyFile->GetName(name.OutParam());
    EXPECT_STREQ("rough", name->GetString());
    Ref<qvl::IObject> value;
    // The key was set on the source model alone. Its absence here, with the missing file name
    // above, shows that the name is what the copy takes over.
    EXPECT_EQ(qvl::STATUS_KEY_ABSENT, As<qvl::IUserDataContainer>(copy.Get())->GetUserData("key", value.OutParam()));
    user->ClearUserData();
}

}  // namespace
