#pragma once
// Entity picks and selection sets. At the command line an object is picked at a point
// ("x,y": the entity passing nearest it within the pick box), by its handle
// (hexadecimal, optionally followed by "@x,y,z", the pick point), "L" (the last entity
// of the current space), "ALL", "P" (previous set); Enter ends a selection.
#include <tsrn/TsRnCodes.h>

#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>

#include <cstdint>
#include <string>
#include <vector>

// Picks one entity. TSRT_NORM, TSRT_NONE (Enter), TSRT_CANCEL, TSRT_KWORD, or
// TSRT_ERROR (no answer, or no such entity: a message says which).
int tsedEntSel(const char* prompt, tds_name ent, double* pickPoint);
// The same for an entity nested in block references: the answer names it through
// its containers, "OUTER>...>HIT" (handles, outermost first, optionally followed by
// "@x,y,z"). ent is the hit entity, xformres the product of the containers' block
// transforms, *refstkres the containers innermost first (TSRT_ENAME items, freed
// with tsutRelRb; null when the hit is not nested). A plain answer picks as
// tsedEntSel does, without containers. marker, when given, receives the selection
// marker of what lies under the pick point (tsrnMarkerAt; 0 for an answer without a
// point).
int tsedNEntSelP(const char* prompt, tds_name ent, double* pickPoint, int pickFlag, double xformres[4][4],
                 resbuf** refstkres, std::intptr_t* marker = nullptr);
// Last entity of the current space; TSRT_ERROR when there is none.
int tsdbEntLast(tds_name ent);

// Selection sets. mode: null/"" asks for objects ("Select objects: " until Enter);
// "X"/"_X" every entity (with the filter); "I"/"_I" the pick-first set; "L"/"_L" the
// last entity; "P"/"_P" the previous set. The filter understands group 0 (entity type,
// wildcards) and 8 (layer). TSRT_NORM with a new set, TSRT_ERROR when nothing was
// selected or the mode is unknown, TSRT_CANCEL on a cancel. Asking for objects, the
// keywords of a tsedInitGet made just before are taken at the first prompt: an answer
// matching one returns TSRT_KWORD (tsedGetInput gives the keyword) and selects nothing.
int tsedSSGet(const char* mode, const void* pt1, const void* pt2, const resbuf* filter, tds_name ss);
int tsedSSFree(const tds_name ss);
int tsedSSLength(const tds_name ss, long* len);
int tsedSSName(const tds_name ss, long i, tds_name ent);
// Member i with how it was selected: (LB, TSRT_SHORT method, TSRT_ENAME name,
// TSRT_SHORT marker, [pick], LE). A member picked at a point (method 1) has the pick
// (LB, TSRT_SHORT 0, TSRT_3DPOINT point, TSRT_3DPOINT view direction, LE) followed by
// the block references that hold the hit, innermost first (TSRT_ENAME each). The
// marker is that of what lies under the point (tsrnMarkerAt), 0 for one beyond 16 bits.
// Free with tsutRelRb.
int tsedSSNameXEx(resbuf** rbpp, const tds_name ss, long i, unsigned flags = 0);
// Adds ent (or, with both null, makes an empty set) into result.
int tsedSSAdd(const tds_name ent, const tds_name ss, tds_name result);
int tsedSSDel(const tds_name ent, const tds_name ss);
int tsedSSMemb(const tds_name ent, const tds_name ss);
// The pick-first set: gset (grips) and pset (picked) as TSRT_PICKS lists, null when
// empty. Free with tsutRelRb (the sets too, with tsedSSFree).
int tsedSSGetFirst(resbuf** gset, resbuf** pset);
int tsedSSSetFirst(const tds_name pset, const tds_name unused);
// Objects of the current (previous) selection: eOk, or eNotApplicable when there is none.
Tsrn::ErrorStatus tsedGetCurrentSelectionSet(std::vector<TsDbObjectId>& ids);

// Host-side: ids of a set (empty for a bad name), and the entity an answer names.
std::vector<TsDbObjectId> tsrnSelectionIds(const tds_name ss);
bool tsrnEntityFromAnswer(const std::string& answer, TsDbObjectId& id, std::string& error);

class TsDbDatabase;
// Entities of db's model space (the space the host works in), in drawing order; false
// when the space cannot be read. With erased, erased ones stay in the list (for a caller
// that opens each anyway, and so learns it then).
bool tsrnSpaceEntities(TsDbDatabase* db, std::vector<TsDbObjectId>& ids, bool erased = false);
// Makes a set from ids; the previous set of the session becomes this one when asked.
int tsrnMakeSelection(const std::vector<TsDbObjectId>& ids, tds_name ss, bool makePrevious = false);
void tsrnSetLastEntity(const TsDbObjectId& id);
int tsrnOpenSelectionCount();
