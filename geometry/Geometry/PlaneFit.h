// The least-squares plane through points: their mean and the eigenvector of the
// smallest eigenvalue of their scatter matrix.
#pragma once

#include "Vector.h"

// False for fewer than 3 points (outputs untouched). The normal has unit length and
// the sign the eigen solver gives.
bool FitPlane(int n, const VECTOR* points, VECTOR& normal, VECTOR& centre);
