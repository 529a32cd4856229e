#pragma once
// How two planar sheets of one sketch plane lie to each other, found by
// booleans on copies (the sheets are not changed). Each region of a sheet is
// one face: coplanar pieces that join are merged into one face.
class BODY;

namespace FwProfile {

// The two sheets share no area and no boundary.
bool checkDisjoint(BODY* a, BODY* b);
// b lies inside a without touching a's boundary (it would make a hole).
bool contains(BODY* a, BODY* b);
// The boundaries of the two sheets cross.
bool checkIntersect(BODY* a, BODY* b);
// A boolean between sheets with the profile tags carried over through the edges.
bool taggedBoolean(BODY* tool, BODY* blank, int type);

} // namespace FwProfile
