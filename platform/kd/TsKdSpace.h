#pragma once
// The drawing manager's switch between the model and a drawing's sheets. The
// stand-in has no sheets or views: it keeps which space is current and records
// every switch and view update in order, so that a host or a test can ask.
#include <string>
#include <vector>

// True while the model space is current (the start).
bool tskdInModelSpace();
// Makes the model space current.
void tskdToModelSpace();
// Brings the drawing views up to date with the model (recorded only).
void tskdUpdateViews(int flag);
// Returns to the drawing's sheets and brings its views up to date.
void tskdToDrawingSpaceUpdateViews();

// Stand-in controls: the current space, and the calls so far ("ToModelSpace",
// "UpdateViews 0", "ToDrawingSpaceUpdateViews").
void tskdSetInModelSpace(bool on);
const std::vector<std::string>& tskdSpaceCalls();
void tskdClearSpaceCalls();
