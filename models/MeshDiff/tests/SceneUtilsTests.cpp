// The scene helpers: probe markers and text labels in a model's graph,
// volume nodes and records, the size of a voxel, and the diagnostic dumps.
#include "BasicPolyhedron.h"
#include "DifferenceInstrument.h"
#include "DistanceScaleOverlay.h"
#include "LayerStateGuard.h"
#include "ModelGraphs.h"
#include "OSGUtils.h"
#include "Utils.h"

#include "layers/DataViewLayerFactory.h"

#include <Collection.h>
#include <ScratchFolder.h>
#include <VariantArray.h>

#include <FacetMath/VelPolyhedron.h>
#include <vk/IData.h>
#include <vk/client/IDataViewLayer.h>

#include <osg/Geometry>
#include <osg/Group>
#include <osg/Point>
#include <osg/ValueObject>
#include <osgText/Text>
#include <osgText/Text3D>
#include <osgVolume/Locator>
#include <osgVolume/Property>
#include <osgVolume/Volume>
#include <osgVolume/VolumeTile>

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>
#include <utility>
#include <vector>

using namespace meshdiff;

namespace {

// The helpers know a marker by its "ModelType" value: "PointSelector" and "TextSelector" are
// markers, while another type such as "Rough" is left alone.
osg::ref_ptr<osg::Geode> Tagged(const std::string& type)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->setUserValue("ModelType", type);
    return geode;
}

// Builds a tile over an image of the given width and 4 by 4 in the other directions. Width 0
// leaves the image unallocated, and without the locator the layer has no size in space; both are
// cases that GetVoxelSize must survive.
osg::ref_ptr<osgVolume::VolumeTile> Tile(int width, bool withLocator)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    if (width > 0)
        image->allocateImage(width, 4, 4, GL_LUMINANCE, GL_UNSIGNED_BYTE);
    osg::ref_ptr<osgVolume::ImageLayer> layer = new osgVolume::ImageLayer(image);
    if (withLocator)
        layer->setLocator(new osgVolume::Locator(osg::Matrixd::scale(2.0, 2.0, 2.0)));
    osg::ref_ptr<osgVolume::VolumeTile> tile = new osgVolume::VolumeTile;
    tile->setLayer(layer);
    return tile;
}

// A pick result as the renderer hands it out: one variant array per item.
qvl::Ref<qvl::ICollection> PickOf(const std::vector<std::vector<double>>& items)
{
    qvl::Ref<qvl::ICollection> pick(new qvl::Collection);
    for (const auto& values : items) {
        qvl::Ref<qvl::IVariantArray> array(new qvl::CVariantArray);
        for (double v : values)
            array->AddDouble(v);
        pick->Add(array.Get());
    }
    return pick;
}

}  // namespace

TEST(SceneUtils, FindsAddsAndRemovesProbeMarkers)
{
    // Four children: the mesh, a geode of a type that is no marker, a group with a text marker
    // inside, and a point marker directly below the root.
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(modeltest::Tetrahedron());
    root->addChild(Tagged("Rough"));
    osg::ref_ptr<osg::Group> nested = new osg::Group;
    nested->addChild(Tagged("TextSelector"));
    root->addChild(nested);
    root->addChild(Tagged("PointSelector"));
    qvl::Ref<vk::ITriModel> model = modeltest::MakeModel(root.get());
    auto model1 = qvl::QueryRef<vk::ITriModel1>(model.Get());

    EXPECT_TRUE(HasSelectionNodes(model1.Get()));
    // Only the direct point marker goes, which leaves three of the four children. The search looks
    // deeper than the removal does, so the nested marker is still found afterwards.
    EXPECT_TRUE(RemoveSelectionNodes(model1.Get()));
    // The marker below another group stays where it is.
    EXPECT_EQ(3u, root->getNumChildren());
    EXPECT_TRUE(HasSelectionNodes(model1.Get()));

    // With false as the last argument the markers pile up: 3 + 2 = 5 children.
    AddSelectionNodes(Tagged("PointSelector"), nullptr, model1.Get(), false);
    AddSelectionNodes(Tagged("PointSelector"), nullptr, model1.Get(), false);
    EXPECT_EQ(5u, root->getNumChildren());
    // With true the direct markers are removed before the new one is added: 5 - 2 + 1 = 4.
    AddSelectionNodes(Tagged("PointSelector"), nullptr, model1.Get(), true);
    EXPECT_EQ(4u, root->getNumChildren());

    osg::ref_ptr<osg::Group> target = new osg::Group;
    qvl::Ref<vk::ITriModel> copy = modeltest::MakeModel(target.get());
    // Copying searches as deep as HasSelectionNodes does and puts what it finds directly below the
    // target's root, so the nested label loses its group on the way.
    EXPECT_TRUE(CopySelectionNodes(model1.Get(), qvl::QueryRef<vk::ITriModel1>(copy.Get()).Get()));
    EXPECT_EQ(2u, target->getNumChildren());  // the new point marker and the nested label
    // A graph without a marker has no point size to set, which is answered with false.
    EXPECT_FALSE(
        SetSelectionPointSize(qvl::QueryRef<vk::ITriModel1>(modeltest::MakeModel(new osg::Group).Get()).Get(), 1));

    // Without a model there is nothing to look in: each helper says so.
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(HasSelectionNodes(nullptr));
    EXPECT_TRUE(AddSelectionNodes(Tagged("PointSelector"), nullptr, nullptr, true));
    EXPECT_FALSE(RemoveSelectionNodes(nullptr));
    const std::string lines = ::testing::internal::GetCapturedStdout();
    // Counts how often a check name occurs, moving on by one character after each hit, so that the
    // number of lines is tested and not just their presence.
    const auto count = [&lines](const std::string& name) {
        size_t n = 0;
        for (size_t at = lines.find(name); at != std::string::npos; at = lines.find(name, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(2u, count("QVL_RETURN_EPOINTER_IF_NULL:")) << lines;
    EXPECT_EQ(1u, count("QVL_RETURN_FALSE_IF_NULL:")) << lines;

    // A missing model and a root that is no group are two checks, each with its own
    // line.
    qvl::Ref<vk::ITriModel> leaf = modeltest::MakeModel(new osg::Node);
    auto leaf1 = qvl::QueryRef<vk::ITriModel1>(leaf.Get());
    // Each entry pairs a helper with the check it reports by; the loop feeds it first no model and
    // then one whose root is a plain node.
    for (const auto& check : std::vector<std::pair<std::string, std::function<void(vk::ITriModel1*)>>>{
             {"QVL_RETURN_EPOINTER_IF_NULL", [](vk::ITriModel1* m) { EXPECT_FALSE(HasSelectionNodes(m)); }},
             {"QVL_RETURN_EPOINTER_IF_NULL",
              [](vk::ITriModel1* m) { EXPECT_TRUE(AddSelectionNodes(Tagged("PointSelector"), nullptr, m, true)); }},
             {"QVL_RETURN_FALSE_IF_NULL", [](vk::ITriModel1* m) { EXPECT_FALSE(RemoveSelectionNodes(m)); }}}) {
        // The matches point into the strings they were made from, so noModel and noGroup must stay
        // alive until the numbers are compared.
        std::smatch first, second;
        ::testing::internal::CaptureStdout();
        check.second(nullptr);
        const std::string noModel = ::testing::internal::GetCapturedStdout();
        ::testing::internal::CaptureStdout();
        check.second(leaf1.Get());
        const std::string noGroup = ::testing::internal::GetCapturedStdout();
        // The whole output has to be this one line, so a helper that goes on and reports a second
        // check fails here.
        const std::regex line("^" + check.first + ": \\[OSGUtils:([0-9]+)\\]\n$");
        ASSERT_TRUE(std::regex_match(noModel, first, line)) << noModel;
        ASSERT_TRUE(std::regex_match(noGroup, second, line)) << noGroup;
        // The number in the brackets tells the two checks apart; the same number would mean that
        // one check answers for both.
        EXPECT_NE(first[1].str(), second[1].str()) << check.first;
    }
}

TEST(SceneUtils, FindsVolumesAndMeasuresVoxels)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osgVolume::Volume> volume = new osgVolume::Volume;
    osg::ref_ptr<osgVolume::VolumeTile> tile = Tile(500, true);
    volume->addChild(tile);
    root->addChild(volume);
    qvl::Ref<vk::ITriModel> scan = modeltest::MakeModel(root.get());
    // The search goes down from the root through the volume to the tile, and the node found is the
    // very one that was put in.
    EXPECT_EQ(tile.get(), FindVolumeTile(scan.Get()));
    EXPECT_TRUE(HasVoxelNode(scan.Get()));
    qvl::Ref<vk::ITriModel> mesh = modeltest::MakeModel(modeltest::Tetrahedron());
    EXPECT_FALSE(HasVoxelNode(mesh.Get()));

    // The locator spans 2 over 500 image columns: 2 / 500 = 0.004, and the size is given as a
    // thousand times that, 4.0.
    EXPECT_DOUBLE_EQ(4.0, GetVoxelSize(tile.get()));
    // A tile without an image width or without a locator has no voxel size,
    // rather than a division by zero or a null dereference.
    EXPECT_EQ(0.0, GetVoxelSize(Tile(0, true).get()));
    EXPECT_EQ(0.0, GetVoxelSize(Tile(500, false).get()));
    EXPECT_EQ(0.0, GetVoxelSize(nullptr));
}

TEST(SceneUtils, PointSizesAndPickReading)
{
    EXPECT_EQ(9, PointSizeForScale(1.0f));
    EXPECT_EQ(5, PointSizeForScale(0.6f));
    // 0.1 is the bound between two sizes and belongs to the larger one: just below it the size
    // drops from 3 to 1.
    EXPECT_EQ(3, PointSizeForScale(0.1f));
    EXPECT_EQ(1, PointSizeForScale(0.0999f));
    // Filled with a value that the call would not write, so the check below shows that a failed
    // read leaves the caller's array alone.
    double out[3] = {7, 7, 7};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(-1, ReadPickedPoint(nullptr, out, 0));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(7, out[0]);
    EXPECT_FALSE(IsDataViewContext(nullptr));
}

TEST(SceneUtils, ReadsThePickedPointOnlyFromAnItemOfThreeValues)
{
    struct Case {
        const char* name;
        std::vector<std::vector<double>> items;
        unsigned index;
        int result;
    };
    // An item counts only with exactly three values: two and four are refused alike, and so is an
    // index past the last item. Index 1 reads the second item, where a pick keeps its normal.
    const Case cases[] = {
        {"empty", {}, 0, -1},
        {"index past the items", {{1, 2, 3}}, 1, -1},
        {"item of two values", {{1, 2}}, 0, -1},
        {"item of four values", {{1, 2, 3, 4}}, 0, -1},
        {"point", {{1, 2, 3}, {0, 0, 1}}, 0, 0},
        {"normal", {{1, 2, 3}, {0, 0, 1}}, 1, 0},
    };
    for (const Case& c : cases) {
        // No case contains a 7, so even a single value written before the refusal would show.
        double out[3] = {7, 7, 7};
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(c.result, ReadPickedPoint(PickOf(c.items).Get(), out, c.index)) << c.name;
        const std::string lines = ::testing::internal::GetCapturedStdout();
        if (c.result < 0) {
            EXPECT_EQ((std::vector<double>{7, 7, 7}), std::vector<double>(out, out + 3)) << c.name;
            EXPECT_NE(std::string::npos, lines.find("QVL_RETURN_FAIL_IF")) << c.name << ": " << lines;
        } else {
            EXPECT_EQ(c.items[c.index], std::vector<double>(out, out + 3)) << c.name;
        }
    }
}

TEST(SceneUtils, APointMarkerSitsAboveThePickAlongItsNormal)
{
    struct Case {
        const char* name;
        std::vector<std::vector<double>> items;
        osg::Vec3 vertex;
        bool lineOfTheMissingNormal;
    };
    // A usable normal lifts the marker by 0.025 along it, here from z = 3 to 3.025. When the
    // normal is missing or has the wrong length, the marker is still made, exactly at the picked
    // point.
    const Case cases[] = {
        {"with a normal", {{1, 2, 3}, {0, 0, 1}}, {1, 2, 3.025f}, false},
        {"without a normal", {{1, 2, 3}}, {1, 2, 3}, true},
        {"with a normal of two values", {{1, 2, 3}, {0, 1}}, {1, 2, 3}, true},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        osg::ref_ptr<osg::Geode> marker = CreatePointSelector(PickOf(c.items).Get(), 0.25, RGBA{1, 0, 0, 1}, 0.6f);
        const std::string lines = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(marker.valid()) << c.name;
        // The normal is read as the point is, with the same check when it is
        // not there.
        EXPECT_EQ(c.lineOfTheMissingNormal, lines.find("QVL_RETURN_FAIL_IF") != std::string::npos)
            << c.name << ": " << lines;
        const osg::Geometry* geometry = marker->getDrawable(0)->asGeometry();
        ASSERT_NE(nullptr, geometry) << c.name;
        const auto* vertices = dynamic_cast<const osg::Vec3Array*>(geometry->getVertexArray());
        ASSERT_NE(nullptr, vertices) << c.name;
        ASSERT_EQ(1u, vertices->size()) << c.name;
        EXPECT_EQ(c.vertex, (*vertices)[0]) << c.name;
        const auto* colours = dynamic_cast<const osg::Vec4Array*>(geometry->getColorArray());
        ASSERT_NE(nullptr, colours) << c.name;
        // One colour serves the whole geometry, so the array needs a single entry however many
        // vertices there are.
        EXPECT_EQ(osg::Array::BIND_OVERALL, colours->getBinding()) << c.name;
        EXPECT_EQ(osg::Vec4(1, 0, 0, 1), (*colours)[0]) << c.name;
        const auto* size =
            dynamic_cast<const osg::Point*>(marker->getStateSet()->getAttribute(osg::StateAttribute::POINT));
        ASSERT_NE(nullptr, size) << c.name;
        // The scale of 0.6 passed above gives point size 5, the same pair as in PointSizeForScale.
        EXPECT_EQ(5.0f, size->getSize()) << c.name;
        std::string type;
        double distance = 0;
        bool intersection = false;
        // A user value is found by its name and its type, so the variables are declared as string,
        // double and bool to match what the marker stores.
        EXPECT_TRUE(marker->getUserValue("ModelType", type));
        EXPECT_EQ("PointSelector", type);
        EXPECT_TRUE(marker->getUserValue("Distance", distance));
        EXPECT_EQ(0.25, distance);
        EXPECT_TRUE(marker->getUserValue("IsIntersectionPoint", intersection));
        EXPECT_TRUE(intersection);
    }
    ::testing::internal::CaptureStdout();
    // The normal may be missing, but the point may not: without it no marker is made, and the
    // caller gets null.
    EXPECT_EQ(nullptr, CreatePointSelector(PickOf({}).Get(), 0, RGBA{1, 1, 1, 1}, 1));
    ::testing::internal::GetCapturedStdout();
}

TEST(SceneUtils, FindsTheVolumeAlphaRecordByItsExactName)
{
    struct Entry {
        const char* name;
        bool composite;
    };
    struct Case {
        std::vector<Entry> entries;
        unsigned expected;
    };
    // 0xFFFFFFFF is the answer for "not found". The index counts all properties, so a record
    // behind "Other" is at 1, and of two records with the same name the first one wins.
    const Case cases[] = {
        {{}, 0xFFFFFFFFu},
        {{{"Other", true}, {"VolumeAlphaProperties", true}}, 1u},
        // A plain property of that name is no record.
        {{{"VolumeAlphaProperties", false}}, 0xFFFFFFFFu},
        // Neither is a composite whose name goes on after it.
        {{{"VolumeAlphaPropertiesX", true}, {"VolumeAlpha", true}}, 0xFFFFFFFFu},
        {{{"VolumeAlphaProperties", true}, {"VolumeAlphaProperties", true}}, 0u},
    };
    for (const Case& c : cases) {
        osg::ref_ptr<osgVolume::CompositeProperty> record = new osgVolume::CompositeProperty;
        for (const Entry& e : c.entries) {
            // Both kinds are held as the base type, so the search has to ask for the real type of
            // each property before it trusts the name.
            osg::ref_ptr<osgVolume::Property> p =
                e.composite ? new osgVolume::CompositeProperty : new osgVolume::Property;
            p->setName(e.name);
            record->addProperty(p);
        }
        EXPECT_EQ(c.expected, FindVolumeAlphaPropertiesIndex(record.get())) << c.entries.size();
    }
    // No record at all holds no alpha record either (rather than a null dereference).
    EXPECT_EQ(0xFFFFFFFFu, FindVolumeAlphaPropertiesIndex(nullptr));
    EXPECT_TRUE(IsVolumeAlphaPropertiesName("VolumeAlphaProperties"));
    // One trailing space is enough to make it another name: nothing is trimmed.
    EXPECT_FALSE(IsVolumeAlphaPropertiesName("VolumeAlphaProperties "));
    EXPECT_FALSE(IsVolumeAlphaPropertiesName(""));
}

TEST(SceneUtils, CastsAnswerOnlyForTheirOwnType)
{
    osg::ref_ptr<osgVolume::Property> plain = new osgVolume::Property;
    osg::ref_ptr<osgVolume::Property> composite = new osgVolume::CompositeProperty;
    // A cast to the wrong type gives an empty reference and not an error, so callers have to test
    // the result.
    EXPECT_FALSE(CastToCompositeProperty(plain));
    EXPECT_EQ(composite.get(), CastToCompositeProperty(composite).get());
    EXPECT_FALSE(CastToCompositeProperty(nullptr));

    osg::ref_ptr<osg::Node> leaf = new osg::Node;
    osg::ref_ptr<osg::Node> volume = new osgVolume::Volume;
    osg::ref_ptr<osg::Node> tile = new osgVolume::VolumeTile;
    EXPECT_FALSE(CastToGroup(leaf));
    EXPECT_EQ(volume.get(), CastToGroup(volume).get());  // a volume is a group
    EXPECT_EQ(volume.get(), CastToVolume(volume).get());
    EXPECT_FALSE(CastToVolume(tile));
    EXPECT_EQ(tile.get(), CastToVolumeTile(tile).get());
    EXPECT_FALSE(CastToVolumeTile(volume));
    // The caller gets a reference of its own.
    osg::ref_ptr<osgVolume::VolumeTile> held = CastToVolumeTile(tile);
    // Two owners: the variable tile and held. The references returned in the expressions above
    // ended with their statements.
    EXPECT_EQ(2, tile->referenceCount());
}

TEST(SceneUtils, ColourArraysHoldCountCopies)
{
    const osg::Vec4 red(1, 0, 0, 0.5f);
    // A count of zero or below gives an empty array and not a null one, so the result can be used
    // without a check.
    for (int count : {-3, 0, 1, 4}) {
        osg::ref_ptr<osg::Vec4Array> colours = CreateColorArray(count, red);
        ASSERT_TRUE(colours);
        EXPECT_EQ(static_cast<unsigned>(count > 0 ? count : 0), colours->size());
        for (const osg::Vec4& c : *colours)
            EXPECT_EQ(red, c);
        EXPECT_EQ(osg::Array::Vec4ArrayType, colours->getType());
        // The function does not bind the array; how the colours spread over a geometry is left to
        // the code that uses it.
        EXPECT_EQ(osg::Array::BIND_UNDEFINED, colours->getBinding());
    }
}

TEST(SceneUtils, MovesTheFirstVertexOfADoublePrecisionMarker)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    osg::ref_ptr<osg::Vec3dArray> vertices = new osg::Vec3dArray;
    vertices->push_back(osg::Vec3d(0, 0, 0));
    geometry->setVertexArray(vertices);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_POINTS, 0, 1));
    osg::ref_ptr<osg::Geode> marker = new osg::Geode;
    marker->addDrawable(geometry);
    // The position is written into the existing array, which is why the vertices pointer held here
    // sees the new value.
    EXPECT_TRUE(SetFirstVertex(osg::Vec3d(1.5, -2, 3.25), marker.get()));
    EXPECT_EQ(osg::Vec3d(1.5, -2, 3.25), (*vertices)[0]);
    // With one vertex the centre of the bound is that vertex. The bound is kept in single
    // precision, and the numbers are chosen to be exact in it.
    EXPECT_EQ(osg::Vec3(1.5f, -2, 3.25f), geometry->getBound().center());

    // A geode without a drawable, one of single precision, or of no vertex.
    osg::ref_ptr<osg::Geode> single = new osg::Geode;
    // The tetrahedron's vertices are not a double precision array, so the marker is refused and
    // not converted.
    single->addDrawable(modeltest::Tetrahedron()->getDrawable(0));
    osg::ref_ptr<osg::Geode> empty = new osg::Geode;
    osg::ref_ptr<osg::Geometry> noVertex = new osg::Geometry;
    noVertex->setVertexArray(new osg::Vec3dArray);
    osg::ref_ptr<osg::Geode> emptyArray = new osg::Geode;
    emptyArray->addDrawable(noVertex);
    ::testing::internal::CaptureStdout();
    // The cast gives the null its pointer type: all elements of the braced list must have the same
    // type for the loop to deduce it.
    for (osg::Geode* geode : {static_cast<osg::Geode*>(nullptr), empty.get(), single.get(), emptyArray.get()})
        EXPECT_FALSE(SetFirstVertex(osg::Vec3d(1, 1, 1), geode));
    const std::string lines = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, lines.find("QVL_RETURN_FALSE_IF_NULL")) << lines;
}

TEST(SceneUtils, TextLabelsAreTextMarkersTurnedToTheScreen)
{
    const osg::Vec3 at(1, 2, 3);
    const osg::Vec4 green(0, 1, 0, 1);
    osg::ref_ptr<osg::Geode> flat = CreateTextLabel(at, "0.125", green);
    osg::ref_ptr<osg::Geode> solid = CreateTextLabel3D(at, "0.125", green);
    // Both kinds must pass the same checks, so they are read through TextBase, the class they
    // share.
    for (osg::Geode* label : {flat.get(), solid.get()}) {
        ASSERT_EQ(1u, label->getNumDrawables());
        EXPECT_TRUE(IsSelectionNode(*label));
        std::string type;
        label->getUserValue("ModelType", type);
        EXPECT_EQ("TextSelector", type);
        auto* text = dynamic_cast<osgText::TextBase*>(label->getDrawable(0));
        ASSERT_NE(nullptr, text);
        EXPECT_EQ("0.125", text->getText().createUTF8EncodedString());
        EXPECT_EQ(at, text->getPosition());
        EXPECT_FLOAT_EQ(0.1f, text->getCharacterHeight());
        EXPECT_EQ(osgText::TextBase::LEFT_BASE_LINE, text->getAlignment());
        EXPECT_EQ(osgText::TextBase::TEXT | osgText::TextBase::ALIGNMENT, text->getDrawMode());
    }
    // The flat label turns to the screen; the solid one's XZ alignment,
    // set after, takes the place of that turn.
    EXPECT_TRUE(dynamic_cast<osgText::TextBase*>(flat->getDrawable(0))->getAutoRotateToScreen());
    EXPECT_EQ(green, dynamic_cast<osgText::Text*>(flat->getDrawable(0))->getColor());
    // Without the depth test the flat label is not hidden by the parts of the model in front of
    // it.
    EXPECT_EQ(osg::StateAttribute::OFF, flat->getStateSet()->getMode(GL_DEPTH_TEST));
    auto* text3D = dynamic_cast<osgText::Text3D*>(solid->getDrawable(0));
    // The checks go from text to style to bevel, each asserted before the next is read through it.
    ASSERT_NE(nullptr, text3D);
    ASSERT_NE(nullptr, text3D->getStyle());
    ASSERT_NE(nullptr, text3D->getStyle()->getBevel());
    // A rounded bevel: 10 steps give more than the two points of a flat one.
    EXPECT_GT(text3D->getStyle()->getBevel()->getVertices().size(), 10u);
    EXPECT_EQ(osgText::TextBase::XZ_PLANE, text3D->getAxisAlignment());
    EXPECT_FALSE(text3D->getUseVertexBufferObjects());

    // A marker model with a label is told apart from one without.
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(modeltest::Tetrahedron());
    root->addChild(flat);
    qvl::Ref<vk::ITriModel> model = modeltest::MakeModel(root.get());
    // A text label counts as a marker just as a point does, although the mesh beside it is none.
    EXPECT_TRUE(HasSelectionNodes(model.Get()));
}

TEST(SceneUtils, ClonesTheLayerModelsGraphWithItsData)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::Geode> stone = modeltest::Tetrahedron();
    root->addChild(stone);
    qvl::Ref<vk::ITriModel> model = modeltest::MakeModel(root.get());
    qvl::Ref<CDataViewLayerFactory> factory(new CDataViewLayerFactory());
    qvl::Ref<vk::IDataViewLayer> layer;
    // The helper takes a layer and not a model, so the model is first wrapped by the factory; a
    // failure here must end the test before the empty layer is used.
    ASSERT_EQ(0, factory->CreateLayer(qvl::QueryRef<vk::IData>(model.Get()).Get(), layer.OutParam()));

    osg::ref_ptr<osg::Node> copy = CloneModelNode(layer.Get());
    ASSERT_TRUE(copy);
    // The root, the geode below it and the vertex array are each compared by address, because a
    // shallow copy would differ at the root and still share what lies below.
    EXPECT_NE(root.get(), copy.get());
    osg::Group* group = copy->asGroup();
    ASSERT_NE(nullptr, group);
    ASSERT_EQ(1u, group->getNumChildren());
    auto* copiedStone = group->getChild(0)->asGeode();
    ASSERT_NE(nullptr, copiedStone);
    EXPECT_NE(stone.get(), copiedStone);
    // The vertices are copied too: changing the copy leaves the model alone.
    osg::Geometry* original = stone->getDrawable(0)->asGeometry();
    osg::Geometry* cloned = copiedStone->getDrawable(0)->asGeometry();
    EXPECT_NE(original->getVertexArray(), cloned->getVertexArray());

    // Without a layer there is no graph to copy, and the result is null.
    EXPECT_FALSE(CloneModelNode(nullptr));
}

TEST(SceneUtils, DumpsEdgesRoundingAndDistancesAsText)
{
    qvltest::ScratchFolder folder{"meshdiff-dumps"};
    // Two triangles over one edge, and an edge whose second face is missing.
    vel::VelPolyhedron mesh;
    mesh.resizeVertexes(4, false);
    mesh.vertexes[0] = vel::Vector3(0, 0, 0);
    mesh.vertexes[1] = vel::Vector3(1, 0, 0);
    mesh.vertexes[2] = vel::Vector3(0, 1, 0);
    mesh.vertexes[3] = vel::Vector3(0, 0, 1.5);
    mesh.resizeFaces(2, false);
    const unsigned a[3] = {0, 1, 2};
    // Vertex 1 occurs twice, so this face has no area and is reported as degenerate, with its
    // indices and vertices still written.
    const unsigned b[3] = {1, 0, 1};
    mesh.faces[0].copyFrom(a, 3);
    mesh.faces[1].copyFrom(b, 3);
    mesh.resizeEdges(2, false);
    mesh.edges[0] = vel::Edge(0, 1, 0, 1);
    // Both ends are vertex 2, which makes the edge degenerate, and face 7 does not exist in a mesh
    // of two faces. The dump reports both errors and still writes face 0, so one bad index does
    // not end the output.
    mesh.edges[1] = vel::Edge(2, 2, 0, 7);
    const std::string edges = (folder.Path() / "edges.txt").string();
    ASSERT_TRUE(DumpEdges(edges, mesh));
    EXPECT_EQ(
        "Edge_0(0, 1, 0, 1)\n"
        "\tFace0_index (0, 1, 2)Face0_vertex: {0; 0; 0} {1; 0; 0} {0; 1; 0}\n"
        "\tFace1_index (1, 0, 1)\nERROR: degenerate face.\nFace1_vertex: {1; 0; 0} {0; 0; 0} {1; 0; 0}\n"
        "\n"
        "Edge_1(2, 2, 0, 7)\nERROR: degenerate edge.\n\n"
        "\tERROR : face index is undefined.\n"
        "\tFace0_index (0, 1, 2)Face0_vertex: {0; 0; 0} {1; 0; 0} {0; 1; 0}\n"
        "\n",
        modeltest::ReadFile(edges));

    osg::ref_ptr<osg::Vec3dArray> vertices = new osg::Vec3dArray;
    // One value for each outcome of the rounding to float: 0.1 leaves a tiny rest, 0.5 is exact
    // and leaves 0, and 16777217, which is 2^24 + 1, becomes 16777216 and leaves 1.
    vertices->push_back(osg::Vec3d(0.1, 0.5, 16777217.0));
    const std::string rounding = (folder.Path() / "rounding.txt").string();
    ASSERT_TRUE(DumpVertexRounding(rounding, *vertices));
    std::ostringstream expected;
    // The rest of 0.1 is computed here and printed through a stream, so the test does not depend
    // on digits written out by hand.
    expected << "vertex (0) diff: {" << 0.1 - static_cast<double>(0.1f) << ",0,1}\n\n";
    EXPECT_EQ(expected.str(), modeltest::ReadFile(rounding));

    qvl::Ref<CBasicPolyhedron> polyhedron(new CBasicPolyhedron(mesh));
    const std::string distances = (folder.Path() / "distances.txt").string();
    // One distance for each of the four vertices. Zero and 1e-19 are both written as 1.11111e-19,
    // while -0.25 and 2.5 keep their sign and value.
    ASSERT_TRUE(DumpDistances(distances, polyhedron.Get(), {0.0, -0.25, 1e-19, 2.5}));
    EXPECT_EQ(
        "index \t distance \t vertex\n"
        "0\t\t1.11111e-19\t{0,0,0}\n\n"
        "1\t\t-0.25\t{1,0,0}\n\n"
        "2\t\t1.11111e-19\t{0,1,0}\n\n"
        "3\t\t2.5\t{0,0,1.5}\n\n",
        modeltest::ReadFile(distances));

    // A file that cannot be opened is answered false.
    ::testing::internal::CaptureStdout();
    // The folder "missing" is not created, so the file in it cannot be opened for writing.
    EXPECT_FALSE(DumpEdges((folder.Path() / "missing" / "edges.txt").string(), mesh));
    ::testing::internal::GetCapturedStdout();
}

// Every check line of the comparison's probe, overlay, layer snapshot and helpers
// names its source by the name the comparison's readers know, not by our path.
TEST(SceneUtils, CheckLinesNameTheirSource)
{
    struct Case {
        const char* source;
        std::function<void()> fail;
    };
    // Each entry runs into a check by passing nulls. The return values differ from source to
    // source, and the layer guard already reports from its constructor.
    const Case cases[] = {
        {"CModelDifferenceInstrument",
         [] {
             qvl::Ref<CModelDifferenceInstrument> instrument(
                 new CModelDifferenceInstrument(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
             EXPECT_EQ(-7, instrument->OnMouseEvent(nullptr, nullptr));
         }},
        {"DistanceScaleOverlay",
         [] {
             qvl::Ref<DistanceScaleOverlay> overlay(new DistanceScaleOverlay(nullptr, nullptr));
             EXPECT_EQ(-4, overlay->Draw(nullptr, nullptr));
         }},
        {"LayerStateGuard", [] { qvl::Ref<C3DLayerStateGuard> guard(new C3DLayerStateGuard(nullptr)); }},
        {"Utils",
         [] {
             double out[3];
             EXPECT_EQ(-1, ReadPickedPoint(nullptr, out, 0));
         }},
        {"OSGUtils", [] { EXPECT_FALSE(HasVoxelNode(nullptr)); }},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        c.fail();
        const std::string lines = ::testing::internal::GetCapturedStdout();
        // Anchored at the start, so the check line must be the first thing printed. The brackets
        // must hold the bare name and a number; a path before the name would not match.
        EXPECT_TRUE(std::regex_search(lines, std::regex(std::string("^QVL_[A-Z_]+: \\[") + c.source + ":[0-9]+\\]\n")))
            << c.source << ": " << lines;
    }
}

// A probe builds its two polyhedra inside the view's mouse and paint
// handlers: a model the conversion refuses fails the probe with a code, and
// the polyhedra of the last probe stay.
TEST(DifferenceProbe, AModelTheConversionRefusesFailsTheProbeWithoutThrowing)
{
    osg::ref_ptr<osg::Geometry> lines = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> ends = new osg::Vec3Array;
    ends->push_back(osg::Vec3(0, 0, 0));
    ends->push_back(osg::Vec3(1, 0, 0));
    lines->setVertexArray(ends);
    // Lines carry no faces, so this model is valid as a scene graph but cannot become a
    // polyhedron.
    lines->addPrimitiveSet(new osg::DrawArrays(GL_LINES, 0, 2));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(lines);
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(geode);
    qvl::Ref<vk::ITriModel> refused = modeltest::MakeModel(root.get(), "lines");
    osg::ref_ptr<osg::Group> solid = new osg::Group;
    solid->addChild(modeltest::Tetrahedron());
    qvl::Ref<vk::ITriModel> model = modeltest::MakeModel(solid.get(), "tetrahedron");

    qvl::Ref<CBasicPolyhedron> compared, referenced;
    // The first build succeeds and fills both references, which gives the failing calls something
    // that they could destroy. One model may serve as both sides.
    ASSERT_EQ(0, BuildProbePolyhedra(model.Get(), model.Get(), compared, referenced));
    ASSERT_TRUE(compared && referenced);
    // Plain pointers are enough to compare identity, since the two references keep the objects
    // alive.
    const CBasicPolyhedron* kept[2] = {compared.Get(), referenced.Get()};
    // The refused model comes once first and once second. In the second order the other model can
    // already be converted when the failure comes, so the results may be handed out only after
    // both have succeeded.
    for (const auto& [first, second] : {std::pair{refused.Get(), model.Get()}, std::pair{model.Get(), refused.Get()}}) {
        ::testing::internal::CaptureStdout();
        int result = 0;
        EXPECT_NO_THROW(result = BuildProbePolyhedra(first, second, compared, referenced));
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(-1, result);
        // The reason reaches the user as printed text, since the exception itself does not leave
        // the function.
        EXPECT_NE(std::string::npos, printed.find("not supported primitive set in TriModel")) << printed;
        EXPECT_EQ(kept[0], compared.Get());
        EXPECT_EQ(kept[1], referenced.Get());
    }
}
