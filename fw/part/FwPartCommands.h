#pragma once
// The part maintenance commands: the kernel check of bodies ("KVSANITYCHECK"),
// the comparison of two parts' face ids ("KVCOMPPART"), switching the active
// part's history on and off ("KVENABLEHISTORY", "KVDISABLEHISTORY") and the
// purge of the dependency graph ("KVPURGE").
#include "part/TsFwPartInstance.h"

#include <tsdb/TsDbObjectId.h>
#include <tsrn/TsRnCodes.h>

#include <cstdio>
#include <vector>

class BODY;
class ENTITY;

void onSanityCheck();
void onCompPart();
void onEnableHistory();
void onDisableHistory();
void onPurge();

// Picks a body, again after a pick that names nothing: the kernel body of a
// host body or 3D solid, or of the part picked (directly or inside a block
// reference); null when the pick gives no body, or with cancelled set when the
// user cancels.
ENTITY* pickBodyToCheck(bool& cancelled);
// The kernel check of one entity, its report written to the file; with d3 set the
// kernel's extra checks run too. The number of faulty entities found.
int checkKernelEntity(ENTITY* entity, FILE* file, int d3);
// Checks every body, solid and part of model space (highlighting the faulty ones,
// which become the implied selection), then every part instance; a faulty part
// highlights all its instances.
void checkAllBodies(FILE* file, std::vector<TsDbObjectId>& highlighted, std::vector<TsFwPartInstance>& badInstances);
// Makes a non-empty host selection set the pick-first set.
void setImpliedSelection(const tds_name set);
// Prints, for each face of the old body, its ids and the id it maps to in the new body.
void matchFeatureIdsDebug(const BODY* oldBody, const BODY* newBody);
