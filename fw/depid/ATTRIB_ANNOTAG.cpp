/*
 * Registers three numbered mark classes with the kernel's restore tables and reads their numbers
 * back from sweep annotations. An edge or vertex mark sits one level below the common mark, and
 * nearly every decision here rests on identity(), which tells kernel tags, edge marks and vertex
 * marks apart. Splits and copies run through the virtual makeOn, so a piece gets a mark of the
 * same class. The two collectors clear their outputs first and answer 0 or 5000.
 */
#include "depid/ATTRIB_ANNOTAG.h"

#include <gkr/annotation.h>
#include <gkr/topology.h>

#include <algorithm>
#include <utility>

// Each code stays -1 until registration writes it through the address given to the restore_def
// below.
int ATTRIB_ANNOTAG_TYPE = -1;
int ATTRIB_EDGETAG_TYPE = -1;
int ATTRIB_VERTEXTAG_TYPE = -1;

namespace {
// The lists stand above the definitions that take them, because objects in one file are
// constructed in order of appearance. gAnnotagSubclasses is the child list of the first definition
// and the parent list of the other two.
restore_list gAnnotagSubclasses;
restore_list gNoSubclasses;

template <class T>
ENTITY* restoreMark()
{
    // Only the common data is read, matching save_common, which writes no number; the mark keeps
    // the default -1.
    auto* t = new T;
    t->restore_common();
    return t;
}

restore_def gAnnotagDef(ATTRIB_TAG_subclasses, "ANNOTAG_TAG", &ATTRIB_ANNOTAG_TYPE, restoreMark<ATTRIB_ANNOTAG>,
                        gAnnotagSubclasses);
restore_def gEdgeTagDef(gAnnotagSubclasses, "EDGETAG_TAG", &ATTRIB_EDGETAG_TYPE, restoreMark<ATTRIB_EDGETAG>,
                        gNoSubclasses);
restore_def gVertexTagDef(gAnnotagSubclasses, "VERTEXTAG_TAG", &ATTRIB_VERTEXTAG_TYPE, restoreMark<ATTRIB_VERTEXTAG>,
                          gNoSubclasses);

// Identity below the kernel tag: own code at level 0 and `own`, -1 above it.
int markIdentity(const ATTRIB_TAG* self, int code, int level, int own)
{
    if (level == 0 || level == own)
        return code;
    // A negative level counts up from the class's own: for an edge mark (own 5), -1 becomes level
    // 4 and gives the ANNOTAG code, while -5 reaches 0 and gives -1.
    if (level < 0)
        return own + level > 0 ? markIdentity(self, code, own + level, own) : -1;
    if (level > own)
        return -1;
    // Only edge and vertex marks get here, since a plain ANNOTAG has own level 4 and was answered
    // above.
    if (level == 4)
        return ATTRIB_ANNOTAG_TYPE;
    return self->ATTRIB_TAG::identity(level);
}

// The test for a positive code matters before registration: the code is then -1, the same answer
// identity() gives for a level the class lacks, and unrelated entities would match.
bool isEdgeMark(const ENTITY* e) { return e != nullptr && e->identity(5) == ATTRIB_EDGETAG_TYPE && ATTRIB_EDGETAG_TYPE > 0; }
bool isVertexMark(const ENTITY* e)
{
    return e != nullptr && e->identity(5) == ATTRIB_VERTEXTAG_TYPE && ATTRIB_VERTEXTAG_TYPE > 0;
}
// True for the kernel's own tag class only; a mark of this module answers level 4 with the ANNOTAG
// code.
bool isPlainKernelTag(const ENTITY* e)
{
    return e != nullptr && e->identity(3) == ATTRIB_TAG_TYPE && e->identity(4) == -1;
}
// The cast is unchecked, so callers must first establish that the entity is an edge or vertex
// mark.
int numberOf(const ENTITY* mark) { return static_cast<const ATTRIB_ANNOTAG*>(mark)->number(); }
} // namespace

int ATTRIB_ANNOTAG::typeCode() { return ATTRIB_ANNOTAG_TYPE; }
int ATTRIB_EDGETAG::typeCode() { return ATTRIB_EDGETAG_TYPE; }
int ATTRIB_VERTEXTAG::typeCode() { return ATTRIB_VERTEXTAG_TYPE; }

int ATTRIB_ANNOTAG::identity(int level) const { return markIdentity(this, ATTRIB_ANNOTAG_TYPE, level, 4); }
int ATTRIB_EDGETAG::identity(int level) const { return markIdentity(this, ATTRIB_EDGETAG_TYPE, level, 5); }
int ATTRIB_VERTEXTAG::identity(int level) const { return markIdentity(this, ATTRIB_VERTEXTAG_TYPE, level, 5); }

ENTITY* ATTRIB_ANNOTAG::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const
{
    // make_copy is virtual, so this one method also copies edge and vertex marks without losing
    // their class.
    auto* t = static_cast<ATTRIB_ANNOTAG*>(make_copy());
    t->copy_common(list, this, pm, dpcpy_skip, scan);
    t->mNumber = mNumber;
    return t;
}

void ATTRIB_ANNOTAG::roll_swap(ENTITY* other)
{
    ATTRIB_TAG::roll_swap(other);
    std::swap(mNumber, static_cast<ATTRIB_ANNOTAG*>(other)->mNumber);
}

void ATTRIB_ANNOTAG::save_common(ENTITY_LIST& list) const
{
    // Class names go out from the most derived level to the base: the subclasses write their level
    // 5 name before calling this.
    write_id_level(kName, 4);
    ATTRIB_TAG::save_common(list);
}

void ATTRIB_ANNOTAG::save(ENTITY_LIST& list) const
{
    save_begin(0);
    save_common(list);
    save_end(list);
}

void ATTRIB_EDGETAG::save(ENTITY_LIST& list) const
{
    save_begin(0);
    write_id_level(kName, 5);
    ATTRIB_ANNOTAG::save_common(list);
    save_end(list);
}

void ATTRIB_VERTEXTAG::save(ENTITY_LIST& list) const
{
    save_begin(0);
    write_id_level(kName, 5);
    ATTRIB_ANNOTAG::save_common(list);
    save_end(list);
}

// The new mark takes this one's number but a null origin. A mark already on the piece is not
// looked for.
void ATTRIB_ANNOTAG::split_owner(ENTITY* piece)
{
    if (piece != nullptr)
        makeOn(piece);
}

namespace FwDepId {

int collectEdgeTags(std::vector<int>& edges, const ENTITY* annotation)
{
    edges.clear();
    const auto* lat = dynamic_cast<const SWEEP_ANNO_EDGE_LAT*>(annotation);
    const ENTITY* m = lat != nullptr ? lat->member(1) : nullptr;
    if (isEdgeMark(m)) {
        edges.push_back(numberOf(m));
        return 0;
    }
    if (const auto* list = dynamic_cast<const EE_LIST*>(m)) {
        // Entries that are not edge marks are skipped and repeated numbers stay: marks 7, 2, 2 and
        // a vertex mark give 2, 2, 7. A list without edge marks still answers 0, with an empty
        // result.
        for (int i = 0; i < list->count(); ++i)
            if (isEdgeMark((*list)[i]))
                edges.push_back(numberOf((*list)[i]));
        std::sort(edges.begin(), edges.end());
        return 0;
    }
    return 5000;
}

// Reads member 0, where collectEdgeTags reads member 1. Marks are taken directly, alone or from a
// list; failing that, a plain kernel tag is followed through its edge to the vertex the edge was
// split from.
int collectEdgeAndVertexTags(const ENTITY* annotation, std::vector<int>& vertices, std::vector<int>& edges)
{
    vertices.clear();
    edges.clear();
    const auto* lat = dynamic_cast<const SWEEP_ANNO_EDGE_LAT*>(annotation);
    const ENTITY* m = lat != nullptr ? lat->member(0) : nullptr;
    if (isEdgeMark(m)) {
        edges.push_back(numberOf(m));
        return 0;
    }
    if (isVertexMark(m)) {
        vertices.push_back(numberOf(m));
        return 0;
    }
    if (const auto* list = dynamic_cast<const EE_LIST*>(m)) {
        for (int i = 0; i < list->count(); ++i) {
            if (isEdgeMark((*list)[i]))
                edges.push_back(numberOf((*list)[i]));
            else if (isVertexMark((*list)[i]))
                vertices.push_back(numberOf((*list)[i]));
        }
        std::sort(edges.begin(), edges.end());
        std::sort(vertices.begin(), vertices.end());
        return 0;
    }
    // This also rejects a null member, so the cast below needs no check of its own.
    if (!isPlainKernelTag(m))
        return 5000;
    const auto* tag = static_cast<const ATTRIB_TAG*>(m);
    auto* edge = dynamic_cast<EDGE*>(tag->origin());
    if ((tag->flags() & 3) != 0 || edge == nullptr)
        return 5000;
    ENTITY_LIST splits;
    find_annotations(edge, SPLIT_ANNOTATION_TYPE, splits);
    // With no split annotation, or several, the edge cannot be traced to one vertex, so the search
    // gives up.
    if (splits.iteration_count() != 1)
        return 5000;
    const ENTITY* first = static_cast<const SPLIT_ANNOTATION*>(splits[0])->member(0);
    if (!isPlainKernelTag(first))
        return 5000;
    const auto* vtag = static_cast<const ATTRIB_TAG*>(first);
    auto* vertex = dynamic_cast<VERTEX*>(vtag->origin());
    if ((vtag->flags() & 3) != 0 || vertex == nullptr)
        return 5000;
    // The search names the full class path down to the vertex mark, which is what makes the cast
    // in numberOf valid.
    const ATTRIB* mark = find_attrib(vertex, ATTRIB_SYS_TYPE, ATTRIB_TAG_TYPE, ATTRIB_ANNOTAG_TYPE, ATTRIB_VERTEXTAG_TYPE);
    if (mark == nullptr)
        return 5000;
    vertices.push_back(numberOf(mark));
    return 0;
}

} // namespace FwDepId
