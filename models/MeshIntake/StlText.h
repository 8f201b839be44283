// Makes the bytes of an STL file safe for OpenSceneGraph's STL reader, which
// trusts them: a facet of one or two corners sends its drawing past its
// vertices (a crash in the mesh optimiser that every read runs), a count of
// facets that the file does not hold is read as far as it goes, "nan" and
// numbers it cannot read become 0 without a word, and its mesh optimiser
// takes time that grows with the square of the facets (a stone of 40,000
// facets holds the window for seconds, one of 2,000,000 for hours). The file
// is checked whole first and given to the reader in a form that it cannot
// take otherwise than meant: a binary file as its header, its count and
// exactly the facets it names, each a finite one; a text file as one
// statement a line, each facet with its finite normal and exactly three
// finite corners, the numbers as the file writes them, the names of its
// solids kept and lines the reader does not know left out. The model it
// reads is the one that the file describes. The mesh optimiser is the
// reader's own step, which the reader leaves out when it is asked to
// (kStlReaderOption): the facets stay as the file lists them.
#pragma once

#include <string>

namespace vk {

// The option of OpenSceneGraph's STL reader that leaves out its mesh
// optimiser.
constexpr const char* kStlReaderOption = "noTriStripPolygons";

// The safe bytes of the STL file in, or false with *error saying why the
// file cannot be read (naming the line of a text file).
bool MakeStlSafe(const std::string& in, std::string* out, std::string* error);

}  // namespace vk
