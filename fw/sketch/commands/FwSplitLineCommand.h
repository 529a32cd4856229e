#pragma once
// The split-line command: selected planar host curves (or none, and then part
// edges only) become a split line of the active part on the current sketch
// plane, or re-define the split line they already form.

// KVSPLITLINE. Every failure after the command began is told and takes the
// command back (a sketch plane made on the UCS for it goes too).
void onSplitLine();

// The UCS question of a sketch whose plane is not the UCS's XY plane: Yes
// (the default) aligns the UCS with the plane (sketch to world), No or a
// cancel answers false and leaves it. Asked again after an answer that is no
// keyword.
bool checkForReorientingUCS(const class TsGeMatrix3d& planeToWorld);

// The new or re-defined split line shown: one whose group holds a container of
// a 2D polyline is hidden and shown again, which gives the 2D polyline up and
// draws its segments afresh as one lightweight polyline where the solve left
// them; any other only gets its reactor.
void showSplitLine(const class TsDbObjectId& splitLine);
