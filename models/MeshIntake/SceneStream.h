// Reads OpenSceneGraph's own scene files (osgt text, osgb binary) from
// memory without trusting them. OpenSceneGraph's serializers do the reading,
// as its osg plug-in would, but through input iterators of ours: the plug-in's
// own iterators read on past the end of the data (a count of 400,000,000
// elements with 3 present runs for minutes), take any word for a bracket (so
// that objects nest without limit and overflow the stack) and loop for ever on
// a quoted string that never ends. Ours stop the whole read at the first word
// or byte that is not there or not what the format demands there, and at a
// nesting depth no model needs; and every entry of a geometry's list of
// primitive sets must name a primitive set that OpenSceneGraph can make (not a
// class it does not know, an older syntax, a NULL, an object of another kind
// or the number of one), so that none reaches the geometry as a null.
#pragma once

#include <osg/Node>
#include <osg/ref_ptr>
#include <osgDB/Options>

#include <cstddef>
#include <string>

namespace vk {

// Brackets that may be open at once; every level of nested nodes takes two.
constexpr int kMaxSceneBrackets = 512;

// The scene in bytes (a whole osgt or osgb file), or null with *error
// saying why in words for the user. A compressed osgb is inflated to at most
// maxBytes.
osg::ref_ptr<osg::Node> ReadSceneStream(const std::string& bytes, const osgDB::Options* options, size_t maxBytes,
                                        std::string* error);

}  // namespace vk
