#pragma once
// The direction from a face's edge nearest a point into the face, in the
// face's tangent plane: where a drafted side face leans away from its profile.
#include <gkr/position.h>
#include <gkr/vector.h>

class FACE;

// Over every coedge of every loop the edge nearest the point (the first found
// on a tie; an edge without a curve counts with its start vertex); the tangent
// there, turned with the coedge's sense, crossed into the face's outward
// normal. A zero vector without a face, a surface or any edge.
vector inwardDirectionAtNearestEdge(FACE* face, const position& point);
