/*
 * Folds scale into the rotation matrix once, then maps points as linear-plus-shift.
 */
#include "Similarity.h"

SIMILARITY::SIMILARITY() {}

SIMILARITY::SIMILARITY(const CONFORM& c) : linear(c.scale * MATRIX(c.rotation)), shift(c.shift) {}

VECTOR SIMILARITY::operator()(const VECTOR& p) const { return (linear | p) + shift; }
