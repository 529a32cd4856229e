#pragma once
// Whether the curves where a split's tool crosses the faces to split part those faces
// cleanly: on every face each curve must run from a boundary loop to a boundary loop (or
// close on itself inside the face), and the curves must join the loops they touch into
// closed circuits. A curve that stops inside a face, curves inside a face that do not
// close, or a single curve tying a hole to the outer boundary would leave a slit instead
// of a split.
class BODY;
class ENTITY_LIST;

namespace FwSplit {

// 1 when the intersection graph (the staged boolean's wire body, its edges, vertices and
// coedges marked with the faces and boundary entities they lie on) splits every target
// face cleanly, else 0. Every target face is checked, whatever an earlier one gave; a
// graph without wires passes.
int applySplitPartialFaces(BODY* graph, const ENTITY_LIST& targetFaces);

}  // namespace FwSplit
