#pragma once
// Highlighting kernel entities of a part body where a part instance shows
// them: a face, edge or vertex becomes a sub-entity path of the part entity,
// reached through the instance's block references.
#include "part/TsFwPartInstance.h"

class ENTITY;
class ENTITY_LIST;

namespace FwSelect {
// Highlights (on nonzero) or unhighlights one face, edge or vertex; false when
// the entity is not of the instance's part body or the part cannot be opened.
bool highlightSubEnt(ENTITY* entity, const TsFwPartInstance& instance, int on);
// The same for every entity of the list: in list order when highlighting, in
// reverse order when unhighlighting; removed entries are skipped.
void highlightSubEnts(const ENTITY_LIST& entities, const TsFwPartInstance& instance, int on);
} // namespace FwSelect
