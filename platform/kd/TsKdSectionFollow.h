#pragma once
// Sections follow their cut: a cut line edited on its own leaves the part's body
// as it was, so no shape change reaches the views; each sectioned view remembers
// what it was cut along and is projected again once its section cuts along
// something else.
#include <tsdb/TsDbObjectId.h>

#include <string>
#include <vector>

class BODY;
class TsDbDatabase;

// A fingerprint of a cut-line wire (empty for none): its box, edge count and
// each edge's ends, in the kernel's order.
std::vector<double> tskdCutSignature(BODY* wire);
// The fingerprint of what the section cuts along now (its cut-line wire); empty
// for a section along a line drawn over the parent view (that follows the view).
std::vector<double> tskdSectionCutSignature(const TsDbObjectId& section);
// Projects again every sectioned view of the drawing whose section's cut changed
// since the view was last cut (a view read back, or never cut, only notes what
// it is cut along; one whose section gives no wire now keeps its cut); failures
// named in `failed`. Answers how many were updated.
int tskdUpdateChangedSections(TsDbDatabase* database, std::vector<std::string>& failed);
