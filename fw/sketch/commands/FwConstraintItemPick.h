#pragma once
// The one pick behind the commands that constrain or dimension a sketch: a
// pick read as, in turn, the centre of a sketch curve, a point, curve or
// dimension of a sketch of the part, a sketched work point, a model edge or
// outline of the part, and a work plane, axis or point of the part. Only
// kinds the caller allows are taken; a refused pick is told and asked again.
// Model items come back as they are (an edge or a work feature, no geometry):
// the caller makes them sketch geometry.
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"
#include "part/FwPartPick.h"
#include "part/TsFwPart.h"
#include "profile/TsFwProfile2d.h"
#include "select/FwModelEdgeRep.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwWorkPointSketch.h"

// Item kinds (bits of the allowed mask). 256 is a mask bit only: a spline is
// taken only as a plain constrained spline (reported as 8).
enum : int {
    kItemLine = 1,
    kItemCircle = 2,
    kItemEllipse = 4,
    kItemSpline = 8,
    kItemPoint = 16,
    kItemWorkPoint = 32,
    kItemSketchedWorkPoint = 64,
    kItemDimension = 128,
    kItemPlainSpline = 256
};

// Fills the pick list in place of the prompt; nonzero ends the pick at once.
using FwItemPickFunction = int (*)(TsFwPickList& picks, void* data);

// Asks until an item is found. The profile and sketched work point outputs
// are cleared on every attempt and name the sketch the item came from; the
// geometry (the node; a dimension's constraint node for 128; null for a model
// item) is written only on success; edge is looked at only with allowModel and
// is written as soon as an edge of the part is resolved. With allowEmpty an
// empty pick ends with 0; acceptDimensions lets a pick on a sketch's dimension
// find its sketch (ordinateOnly: ordinate dimensions only). A pick function
// fills the list instead of the prompt; its nonzero result (in *pickResult)
// ends the routine with 0. 0, 5014 cancelled, 5021 no input.
Fw::Status fwGetItemForAddConstraint(const char* prompt, int allowed, TsFwPickList& picks, const DbRef<TsFwPart>& part,
                                     DbRef<TsFwProfile2d>& profile, DbRef<TsFwWorkPointSketch>& workPoint,
                                     int allowModel, DbRef<TsFwConstrainedGeometry>* geometry, FwModelEdgeRep* edge,
                                     DbRef__TsFwFeature* workFeature, int* kind, int* pickIndex, int allowEmpty,
                                     int acceptDimensions, int ordinateOnly, FwItemPickFunction pickFunction,
                                     int* pickResult, void* pickData);

// The node of the group one of the pick's entries names, tested against the
// mask: 0 with it (its kind and the entry's index), 5042 when entries named
// nodes of no allowed kind, 5043 when none named a node.
Fw::Status findSketchItemInPick(const TsFwPickList& picks, int mask, const DbRef<TsFwConstraintGroup>& group,
                                DbRef<TsFwConstrainedGeometry>& geometry, int* kind, int* pickIndex);
// The group's point at the world point: 0, or 5043 with a null result.
Fw::Status findSketchPointAtPick(const TsGePoint3d& world, const DbRef<TsFwConstraintGroup>& group,
                                 DbRef<TsFwConstrainedGeometry>& geometry);
// A model edge or outline of the part under the pick, of an allowed kind: 0
// (edge set, kind written), 5044 another part's, 5042 no allowed kind, 5045
// no edge.
Fw::Status getModelEdgeItem(const TsFwPickList& picks, const DbRef<TsFwPart>& part, int mask, FwModelEdgeRep& edge,
                            int* kind);
// A work plane or axis (kind 1) or work point (32) of the part: 0, else 5046.
Fw::Status getWorkFeatureItem(DbRef__TsFwFeature& feature, const TsFwPickList& picks, const DbRef<TsFwPart>& part,
                              int mask, int* kind);
