#pragma once
// Moving the modeller's tags across a local modification (draft, shell, split,
// fillet): a surface marked as modified by a feature, the marks copied from one
// face's surface to another's, and edge listeners that keep the owner of each
// edge's curve through the kernel's splits, merges and curve replacements.
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"

class BODY;
class ENTITY;
class FACE;

namespace FwLocalMod {

// A SURFMOD_ID tag naming the feature on the entity, made in a kernel block of
// its own (a kernel error rolls it back): 0 when the tag exists afterwards, 6
// when it does not. A user break met meanwhile is raised again for the caller.
Fw::Status attachTagAttribInApiBlock(ENTITY* entity, const DbRef__TsFwFeature& feature);
// Gives the surface of `to` each SURFMOD_ID tag of the surface of `from` whose
// feature it does not name yet; nothing when a face has no surface or both
// share one.
void copySurfaceTagAttribs(FACE* from, FACE* to);
// An EDGE_LISTENER on every edge of the body naming the owner of the edge's
// curve (null without a curve or an OWNER_TAG); an edge that has one gets
// another. 5000 at the first that cannot be made (those before keep theirs).
Fw::Status tagEdgesFromCurveAttribs(BODY* body);
// Loses the first EDGE_LISTENER of every edge of the body. No kernel block of
// its own: the caller runs it where kernel changes are allowed.
void removeEdgeAttribsOfType(BODY* body);

} // namespace FwLocalMod
