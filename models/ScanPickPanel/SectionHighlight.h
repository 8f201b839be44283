// The section highlight node: a transparent box over a scan volume whose
// fragment program shows, in the volume's red and green, only the slice of
// the volume that "sectionNumValue" names.
#pragma once

#include <osg/Group>
#include <osg/MatrixTransform>

namespace osgVolume {
class VolumeTile;
}

namespace scanpick {

// The name of the node among the model root's children.
extern const char* const kSectionNodeName;

// Hands out the root's existing section node and returns its index, or
// builds a new node (not added to root), hands it out and returns -1.
// Returns -7, handing out nothing, when the tile has no layer with an image.
int FindOrCreateSectionNode(osg::Group* root, osgVolume::VolumeTile* tile, osg::ref_ptr<osg::MatrixTransform>* out);

// Sets the slice shown by a section node; a negative slice or one beyond the
// volume's depth shows nothing.
void SetSectionNumber(osg::MatrixTransform* node, int section);

}  // namespace scanpick
