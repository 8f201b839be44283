// Makes the text of an OBJ file safe for OpenSceneGraph's OBJ reader, which
// indexes its vertex, texture-coordinate and normal lists with the indices of
// the faces as they stand: one past a list, zero, or a negative one reaching
// before its start crashes it. The file is rewritten as plain OBJ that the
// reader cannot take otherwise than meant: one statement a line, each face,
// line and point with absolute indices that are all checked against their
// lists, each vertex a finite point, names and materials kept, comments,
// statements the reader does not know, faces of fewer than three corners and
// lines of one left out. The model it reads is the one
// that the file describes.
#pragma once

#include <string>

namespace vk {

// The safe text of the OBJ text in, or false with *error saying why the file
// cannot be read, naming the line.
bool MakeObjSafe(const std::string& in, std::string* out, std::string* error);

}  // namespace vk
