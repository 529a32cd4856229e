#pragma once
// The reflected copies mirrored parts' entities show.
class BODY;
class TsFwPart;

namespace FwShownCopies {
// The entity of the part shows this copy (null: its model body).
void remember(const TsFwPart* part, BODY* copy);
// The part goes: its model body goes with it when the entity shows a copy
// (which the host deletes).
void release(const TsFwPart* part, BODY* model);
} // namespace FwShownCopies
