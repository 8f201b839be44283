// Feeds arbitrary text to the OBJ check and what it lets through to
// OpenSceneGraph's OBJ reader and the graph check: nothing may crash, read
// out of bounds or run away.
#include "GraphCheck.h"
#include "ObjText.h"

#include <osgDB/ReaderWriter>
#include <osgDB/Registry>

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string safe, error;
    if (!vk::MakeObjSafe(text, &safe, &error))
        return 0;
    static osgDB::ReaderWriter* const reader = osgDB::Registry::instance()->getReaderWriterForExtension("obj");
    std::istringstream in(safe);
    osg::ref_ptr<osg::Node> node = reader->readNode(in, nullptr).takeNode();
    if (node.valid() && vk::CheckGraph(*node).empty())
        node->getBound();
    return 0;
}
