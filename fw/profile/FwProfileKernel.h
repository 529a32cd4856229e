#pragma once
// Kernel steps the profile kinds share: moving profile tags between coedges
// and their edges around operations that rebuild coedges, the wire test for
// crossings, covering a loop wire into an upward sheet, and the placement of
// sketch-space bodies in model space.
#include "depmgr/FwStatus.h"

#include <gkr/outcome.h>

#include <string>

class BODY;
class ENTITY;
class TsGeMatrix3d;
class WIRE;

namespace FwProfile {

// A named mark (no value) on the entity, for the computations that look for
// it; nothing with a null name or entity.
void attachNamedAttribute(ENTITY* e, const char* name);
// Every profile tag on a coedge of the body goes onto the coedge's edge.
outcome prepareToMerge(BODY* body);
// Every profile tag on an edge goes back onto the edge's first coedge.
outcome postMerge(BODY* body);
// The body's wire: its first wire, else the first wire of its first lump's first shell.
WIRE* firstWire(BODY* body);
// True when two edges of the wire meet anywhere but at the vertices they share.
bool checkWireSelfInters(WIRE* wire);
// True when an edge of one wire body meets an edge of the other.
bool wiresMeet(BODY* a, BODY* b);
// Covers the wire body into a sheet facing +Z of the sketch (tags kept);
// false with the kernel's outcome in result when it cannot. wiresChecked: each
// wire was refused if it crosses itself and the wires do not meet, so the
// kernel need not check the sheet's wires against each other again.
bool coverUpward(BODY* body, outcome& result, bool wiresChecked = false);
// Applies the placement and makes it part of the body's geometry.
outcome placeBody(BODY* body, const TsGeMatrix3d& placement);
// Prints a profile message (module 11 unless given) with its default text.
void printMessage(int number, const char* defaultText, int module = 11);
// A string of the module's resource library, or the default when it has none.
std::string resourceOrDefault(unsigned id, const char* defaultText);

} // namespace FwProfile
