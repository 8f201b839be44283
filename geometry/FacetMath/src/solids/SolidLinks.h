// Relinking helpers shared by the operations on the linked solid.
#pragma once

#include "FacetMath/solids/VertList.h"

#include <vector>

namespace solidlinks {

// Unlinks item from list and returns it (the list's current item moves on).
SL::KelpItem* takeOut(SL::KelpList& list, SL::KelpItem* item);

// Items from the pool when it has any, otherwise new ones.
Vert* newVert(VertList* pool);
Bone* newBone(VertList* pool);
Side* newSide(VertList* pool);

// The side's incidences in list order.
std::vector<BonePtr*> incidences(const Side* s);
// Makes loop the side's incidence list and points every incidence at the side.
void relink(Side* s, const std::vector<BonePtr*>& loop);
// Takes the incidence out of its side's list and forgets the side.
void detach(BonePtr* p);

// Take the item out of the solid (and out of the sides' lists) into the pool, or
// delete it without a pool.
void dropBone(VertList& solid, Bone* b, VertList* pool);
void dropSide(VertList& solid, Side* s, VertList* pool);
void dropVert(VertList& solid, Vert* v, VertList* pool);

// Chains incidences into loops, each following the next one in the given order where
// it can; a chain that cannot be closed comes out as it is.
std::vector<std::vector<BonePtr*>> chainLoops(const std::vector<BonePtr*>& all);

}  // namespace solidlinks

// The linked solid of loops over vertexes, as buildSolid(const VelPolyhedron&) makes it
// of a polyhedron with those vertexes, loops and planes.
void buildSolid(const std::vector<vel::Vector3>& vertexes, const std::vector<std::vector<unsigned>>& loops,
                const std::vector<vel::Plane3>& planes, VertList& solid);
