#pragma once
// Highlighting kernel faces, edges and vertices of a part where one of its
// instances shows them: each becomes the host's sub-entity path of the part
// entity (the block references of the instance from the outermost in, then the
// part) with the entity's kind and its 1-based place among the body's entities
// of that kind. Entities of another body, or of another kind, are left alone.
class ENTITY;
class ENTITY_LIST;
class TsFwPartInstance;

// Highlights (on non-zero) or unhighlights the entity.
void highlightSubEnt(ENTITY* entity, const TsFwPartInstance& instance, int on);
// The same for every entity of the list, in list order.
void highlightSubEnts(const ENTITY_LIST& entities, const TsFwPartInstance& instance, int on);
