#pragma once
// The modeller's selection sets on the command-input toolkit, and the
// conversion of a toolkit selection into a pick list for the pick functions.
#include "part/FwPartPick.h"

#include <qit/CI_SelectionSet.h>

class FwSelectionSet : public CI_SelectionSet {
public:
    using CI_SelectionSet::CI_SelectionSet;
};

// A one-record pick list of the selection: the hit entity inside block
// references as the sub-entity (none when the hit is the picked entity), the
// path from the hit out through its containers, the marker and pick point.
void convCISel2TsFwPickList(const CI_Selection& selection, TsFwPickList& picks);
