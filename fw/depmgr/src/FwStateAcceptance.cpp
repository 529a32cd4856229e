/*
 * Decides from a fixed table whether a model in one state may take another. Each row joins one or
 * more current states with the new states they accept, and accepts finds the row of the current
 * state and then searches its second list. States without a row refuse everything. The table is
 * constant and the lookup keeps no state, so the answer depends only on the two numbers passed in.
 */
#include "FwStateAcceptance.h"

#include "depmgr/TsFwDepMgrState.h"

#include <initializer_list>

namespace {
using namespace FwModelState;

// One rule of the table. States with the same answers share a row, as SurfCutEdited and
// ShellEdited do, so a change to such a row changes the rule for both.
struct Row {
    // An initializer_list only points at its elements and doesn't own them. That works here
    // because the table is a static object and the element arrays live as long as it does; a Row
    // filled from lists inside a function would be left pointing at dead arrays once they went out
    // of scope.
    std::initializer_list<Value> current;
    // Rules run in one direction only: Edited accepts UpdateOnly, but UpdateOnly doesn't accept
    // Edited. Nor does a state accept itself by default; only Stable, UpdateFailure,
    // TranslateParts and BaseEdited list themselves. Every row contains Stable, so each state that
    // has a row can return to it.
    std::initializer_list<Value> accepted;
};

// clang-format off
// Current state(s)                 New states that answer 1
const Row kAcceptance[] = {
    {{Stable},                       {Stable, Edited, SketchEdited, SurfCutEdited, FeatureDeleted, Behind, UpdateOnly,
                                      UnsuppressOnly, PartInstInvalid, AssmNotInModelMode, ShellEdited, UpdateFailure,
                                      UpdateAll, ToolBodyEdited, DetermineComputeFailures, DetermineUnsuppressFailures,
                                      SketchModified, XrefEdit, XrefPartsOutOfDate, TranslateParts, BaseEdited}},
    {{Edited},                       {Stable, FeatureDeleted, UpdateOnly, PartInstInvalid, AssmNotInModelMode, ShellEdited,
                                      UpdateFailure, UpdateAll, DetermineComputeFailures, DetermineUnsuppressFailures,
                                      BaseEdited}},
    {{SketchEdited},                 {Stable, FeatureDeleted, UpdateOnly, PartInstInvalid, AssmNotInModelMode, UpdateFailure,
                                      UpdateAll, DetermineComputeFailures, DetermineUnsuppressFailures, SketchModified}},
    {{SurfCutEdited, ShellEdited},   {Stable, FeatureDeleted, UpdateOnly, PartInstInvalid, AssmNotInModelMode, UpdateFailure,
                                      UpdateAll, DetermineComputeFailures, DetermineUnsuppressFailures}},
    {{FeatureDeleted, Behind},       {Stable, UpdateFailure}},
    {{UpdateOnly},                   {Stable, FeatureDeleted, PartInstInvalid, AssmNotInModelMode, UpdateFailure, UpdateAll,
                                      DetermineComputeFailures, DetermineUnsuppressFailures}},
    {{UnsuppressOnly},               {Stable, FeatureDeleted, UpdateOnly, PartInstInvalid, AssmNotInModelMode, UpdateFailure,
                                      UpdateAll, DetermineComputeFailures, DetermineUnsuppressFailures}},
    {{PartInstInvalid},              {Stable, Edited, FeatureDeleted, Behind, UpdateOnly, AssmNotInModelMode, UpdateFailure,
                                      UpdateAll, DetermineComputeFailures, DetermineUnsuppressFailures, XrefEdit,
                                      XrefPartsOutOfDate, TranslateParts}},
    {{AssmNotInModelMode},           {Stable, Edited, UpdateOnly, PartInstInvalid, DetermineComputeFailures,
                                      DetermineUnsuppressFailures, XrefEdit, TranslateParts}},
    {{UpdateFailure},                {Stable, FeatureDeleted, PartInstInvalid, AssmNotInModelMode, UpdateFailure, UpdateAll,
                                      DetermineComputeFailures, DetermineUnsuppressFailures}},
    {{UpdateAll},                    {Stable, UnsuppressOnly, PartInstInvalid, UpdateFailure}},
    {{ToolBodyEdited},               {Stable, Edited, SketchEdited, SurfCutEdited, FeatureDeleted, Behind, UpdateOnly,
                                      PartInstInvalid, AssmNotInModelMode, ShellEdited, UpdateFailure, UpdateAll,
                                      DetermineComputeFailures, DetermineUnsuppressFailures, SketchModified, XrefEdit,
                                      XrefPartsOutOfDate, BaseEdited}},
    {{XrefEdit},                     {Stable, PartInstInvalid, ToolBodyEdited}},
    {{XrefPartsOutOfDate},           {Stable, Edited, SurfCutEdited, FeatureDeleted, Behind, UpdateOnly, PartInstInvalid,
                                      AssmNotInModelMode, ShellEdited, UpdateFailure, UpdateAll, ToolBodyEdited,
                                      DetermineComputeFailures, DetermineUnsuppressFailures, SketchModified, BaseEdited}},
    {{TranslateParts},               {Stable, PartInstInvalid, AssmNotInModelMode, TranslateParts}},
    {{BaseEdited},                   {Stable, Edited, SketchEdited, SurfCutEdited, FeatureDeleted, UpdateOnly, PartInstInvalid,
                                      AssmNotInModelMode, UpdateFailure, UpdateAll, ToolBodyEdited, DetermineComputeFailures,
                                      DetermineUnsuppressFailures, SketchModified, XrefEdit, BaseEdited}},
    // DetermineComputeFailures, DetermineUnsuppressFailures and SketchModified
    // refuse every new state without asking it: they have no row.
};
// clang-format on

bool contains(std::initializer_list<Value> list, std::uint8_t v)
{
    // Compares the raw number with each listed state. A number that belongs to no state simply
    // matches nothing, so callers needn't check the range first.
    for (Value x : list)
        if (x == v)
            return true;
    return false;
}
} // namespace

namespace FwStateAcceptance {
// Answers 1 or 0. With Behind as the current state, the shared row of FeatureDeleted and Behind is
// found; a next state of Stable is in its second list and gives 1, while Edited is not and gives
// 0.
int accepts(std::uint8_t current, std::uint8_t next)
{
    // The first row that names the current state settles the answer, for a refusal too. A second
    // row for the same state would never be reached, so new permissions belong in the existing
    // row.
    for (const Row& row : kAcceptance)
        if (contains(row.current, current))
            return contains(row.accepted, next) ? 1 : 0;
    // Reached when no row names the current state: the three states left out of the table, and
    // numbers that are no state at all. A newly added state is therefore refused every change
    // until it gets a row of its own, and can't be entered until other rows list it.
    return 0;
}
} // namespace FwStateAcceptance
