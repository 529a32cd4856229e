#pragma once
// Outlines of curved faces seen in a view.
#include <gkr/entity_list.h>
#include <gkr/outcome.h>
#include <gkr/topology.h>
#include <gkr/transf.h>
#pragma GCC visibility push(default)

// The edges along the outline of the face seen from the eye towards the
// target (projection 0: parallel), each a new edge of a wire body of its
// own (the caller deletes the body, `get_owning_body`), bounded by the face.
// Offered for cylinder, cone and sphere faces in any view and for torus
// faces seen along or across their axis; a plane, or a view in which the
// face shows no outline, gives none. Other faces, other views of a torus,
// a face transform other than the identity and perspective projections
// are not supported (a failed outcome).
outcome api_silhouette_edges(FACE* face, const transf* face_transf, int projection, const position& eye,
                             const position& target, ENTITY_LIST& edges);
#pragma GCC visibility pop
