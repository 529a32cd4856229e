#pragma once
// Copying a sketch onto the current sketch plane: the sketch's part of the
// dependency graph (the sketch, its group and the parameters its dimensions
// read) is replicated, the copy lies on the current sketch plane with copies
// of the parameters, and the user places it by its centre.
#include "depmgr/FwStatus.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeDGrNode.h>

class DGrNodeResolveDb;
class TsFwConstraintGroup;
class TsFwDatumOrientedPlane;

// Message of module 115 for a copy with no sketch plane to go onto (its own
// number: 36 says that no sketch was found).
inline constexpr int kCopyNoSketchPlaneMessage = 84;

// The sketch first, then the parameters it reads (in predecessor order) into
// `start`; every other node that depends on one of them into `stop`, in the
// order met (a node reached twice is listed twice). 0 or the graph's status.
int collectSketchReplicationNodes(const DbRef<TsMeDGrNode>& sketch, TsMeDGrNodeTsMeDbRefArray& start,
                                  TsMeDGrNodeTsMeDbRefArray& stop);
// The replica of the sketch lies on `plane` in place of the source's plane:
// pairs the source's plane with it in the resolver before the replication.
// 5000 for a null plane or a source without one.
int transferCopiedInputs(DGrNodeResolveDb& resolver, const DbRef<TsMeDGrNode>& sketch,
                         const DbRef<TsFwDatumOrientedPlane>& plane);
// The copy loses its read-only geometry (bound to the model or to work
// features) with its constraints, and every input but its sketch plane and
// its parameters. 0 or the first failing status.
int detachCopiedSketch(const DbRef<TsMeDGrNode>& copy);
// Every geometry record and every dimension of the group records `layer` as
// the layer of its host entity (a copy from a part of another drawing goes
// onto the current layer of this one); geometric constraints are left alone.
void setCopiedSketchLayer(const DbRef<TsFwConstraintGroup>& group, const TsDbObjectId& layer);
// The sketch a source stands for: a profile itself; a sweep, extrusion,
// revolution or rib the profile of its traits (a sweep with a 2D path asks
// which); another feature the first sketch it consumes. 0 (sketch null when
// there is none) or 5014 when the user cancels.
Fw::Status getSketchToCopy(const DbRef<TsMeDGrNode>& source, DbRef<TsMeDGrNode>& sketch);
// The copy-sketch command: option Sketch (an unconsumed profile) or Feature
// (the sketch a picked feature consumes), then "Sketch center:" points until
// Enter. 0 when the command refused to start or reached its update (a failed
// update says message 41); the failing replication step's status; 1013 on
// every cancel and refusal, the drawing and the UCS as before.
int onCopySketch();
