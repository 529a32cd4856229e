/*
 * Keeps feature ids on kernel surfaces, passes them to pieces and replacements, and files their
 * numbers with the body. save_common and restoreSurfaceIdData are a matched pair: both depend on
 * the filer type set in TsFwPart, and the reader also on the database version. findEqualStag
 * guards the owner notifications against duplicates. getStagsSortedByFeature orders several tags
 * on one entity, and passOnSurfaceId derives the number for a name handed to a neighbour.
 */
#include "depid/ATTRIB_STAG.h"

#include "feature/TsFwArrayParentFeatureId.h"
#include "part/TsFwPart.h"

#include <gkr/geometry.h>

#include <cstdint>
#include <utility>
#include <vector>

int ATTRIB_STAG_TYPE = -1;
constinit restore_list ATTRIB_STAG_subclasses;

namespace {
const TsFwVersion kLayout2000(2, 0, 0, 0);
const TsFwVersion kVertexNames3002(3, 0, 0, 2);
// No record holds more numbers than this; a larger count is damage.
constexpr int kMaxCount = 1 << 16;

// Writer and reader both ask this. If they disagreed, the reader would take numbers that were
// never written, or leave some behind in the stream.
bool numbersFiled() { return TsFwPart::getFilerType() == 0 || TsFwPart::getFilerType() == 2; }

ENTITY* restoreStag()
{
    auto* t = new ATTRIB_STAG;
    t->restoreSurfaceIdData();
    return t;
}
restore_def gStagDef(ATTRIB_FW_subclasses, "SURFACE_ID", &ATTRIB_STAG_TYPE, restoreStag, ATTRIB_STAG_subclasses);

METHOD_TABLE& stagMethods()
{
    // A local static is built on first use, so add_method works even when it is called while other
    // static objects are still being initialized.
    static METHOD_TABLE table;
    return table;
}
} // namespace

ATTRIB_STAG::ATTRIB_STAG(ENTITY* owner, const TsFwParentFeatureIdList& parents, const DbRef__TsFwFeature& leaf,
                         int surfaceId)
    : ATTRIB_FW(owner), mFeatureId(parents, leaf, surfaceId)
{
}

ATTRIB_STAG::ATTRIB_STAG(SURFACE* owner, const TsFwFeatureId& id) : ATTRIB_FW(owner), mFeatureId(id) {}

ATTRIB_STAG::ATTRIB_STAG(ENTITY* owner, const ATTRIB_STAG* other) : ATTRIB_FW(owner)
{
    if (other)
        mFeatureId = other->mFeatureId;
}

void ATTRIB_STAG::setFeatureId(const TsFwFeatureId& id)
{
    // The backup has to come before the assignment, so that a rollback finds the old id.
    backup();
    mFeatureId = id;
}

bool ATTRIB_STAG::hasSameFeatureId(const ATTRIB_STAG* other) const
{
    return other && mFeatureId == other->mFeatureId;
}

ENTITY* ATTRIB_STAG::make_copy() const
{
    auto* c = new ATTRIB_STAG(*this);
    fixup_copy(c);
    return c;
}

void ATTRIB_STAG::roll_swap(ENTITY* other)
{
    ATTRIB_FW::roll_swap(other);
    auto* o = static_cast<ATTRIB_STAG*>(other);
    TsFwFeatureId mine = mFeatureId;
    mFeatureId = o->mFeatureId;
    o->mFeatureId = mine;
}

int ATTRIB_STAG::identity(int level) const
{
    // Level 3 must agree with write_id_level in save_common and with identity(3) in
    // is_ATTRIB_STAG.
    return FwAcisUtil::levelIdentity<ATTRIB_FW>(this, ATTRIB_STAG_TYPE, level, 3);
}

void ATTRIB_STAG::debug_ent(FILE* fp) const
{
    ATTRIB_FW::debug_ent(fp);
    if (fp)
        mFeatureId.print(fp);
}

void ATTRIB_STAG::save(ENTITY_LIST& list) const
{
    save_begin(0);
    save_common(list);
    save_end(list);
}

void ATTRIB_STAG::save_common(ENTITY_LIST& list) const
{
    write_id_level("SURFACE_ID", 3);
    ATTRIB_FW::save_common(list);
    // The references travel with the part's own filing; the numbers go with the body.
    if (!numbersFiled())
        return;
    const TsFwParentFeatureIdList& parents = mFeatureId.parentFeatures();
    // The order is parent count, the parents, surface id, name count, names; a change here needs
    // the same change in the reader. One plain parent and one array parent with instance 3 give 2,
    // the plain type, the array type, 3, and then the surface id.
    write_int(parents.nbrParents());
    for (const TsFwParentFeatureId* l = parents.start(); l; l = l->next()) {
        write_int(l->type());
        if (l->isArrayParent())
            write_int(static_cast<int>(static_cast<const TsFwArrayParentFeatureId*>(l)->instanceId()));
    }
    write_int(static_cast<int>(mFeatureId.surfaceId()));
    const Int32TsMeValArray& names = mFeatureId.vertexNames();
    write_int(names.length());
    for (int i = 0; i < names.length(); ++i)
        write_int(names[i]);
}

void ATTRIB_STAG::restoreSurfaceIdData()
{
    ATTRIB_FW::restore_common();
    if (!numbersFiled())
        return;
    const bool file = TsFwPart::getFilerType() == 0;
    const TsFwVersion& version = TsFwPart::getDatabaseVersion();
    TsFwParentFeatureIdList parents;
    // This older file layout has the surface id first and then a single instance number instead of
    // a parent list. An instance of 0 or less means no array parent. Streams other than files skip
    // this branch whatever the version.
    if (file && version < kLayout2000) {
        mFeatureId.surfaceId(read_int());
        const int instance = read_int();
        if (instance > 0)
            parents.push(TsFwArrayParentFeatureId(DbRef__TsFwFeature(), instance));
        mFeatureId.parentFeatures(parents);
        return;
    }
    const int n = read_int();
    // Checked before the count drives the loop: 0 is valid and gives an empty list, 65536 still
    // passes, 65537 fails the restore.
    if (n < 0 || n > kMaxCount) {
        restore_mark_failed();
        return;
    }
    // Parents come back with default feature references, as just their type and instance were
    // written. The loop also ends as soon as a read fails.
    for (int i = 0; i < n && !restore_failed(); ++i) {
        const int type = read_int();
        if (type == TsFwParentFeatureId::kParentFeatureId)
            parents.push(TsFwParentFeatureId());
        else if (type == TsFwParentFeatureId::kArrayParentFeatureId)
            parents.push(TsFwArrayParentFeatureId(DbRef__TsFwFeature(), read_int()));
    }
    mFeatureId.parentFeatures(parents);
    mFeatureId.surfaceId(read_int());
    // Files before this version end the record here; reading a name count would eat into the data
    // that follows.
    if (file && version < kVertexNames3002)
        return;
    const int m = read_int();
    if (m < 0 || m > kMaxCount) {
        restore_mark_failed();
        return;
    }
    Int32TsMeValArray names;
    for (int i = 0; i < m && !restore_failed(); ++i)
        names.append(read_int());
    mFeatureId.setVertexNames(names);
}

ENTITY* ATTRIB_STAG::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const
{
    auto* t = new ATTRIB_STAG;
    t->copy_common(list, this, pm, dpcpy_skip, scan);
    t->mFeatureId = mFeatureId;
    return t;
}

method_function ATTRIB_STAG::add_method(const METHOD_ID& id, method_function f) { return stagMethods().add(id, f); }

int ATTRIB_STAG::call_method(const METHOD_ID& id, const METHOD_ARGS& args)
{
    // found separates a method that returned 0 from one that is not registered; just the latter
    // falls through to the base class.
    bool found = false;
    const int r = FwAcisUtil::callMethod(stagMethods(), this, id, args, found);
    return found ? r : ATTRIB_FW::call_method(id, args);
}

void ATTRIB_STAG::split_owner(ENTITY* piece)
{
    if (piece && !findEqualStag(piece, this))
        new ATTRIB_STAG(piece, this);
}

void ATTRIB_STAG::replace_owner(ENTITY* other, logical replaceOwner)
{
    if (other && replaceOwner == 1 && !findEqualStag(other, this))
        new ATTRIB_STAG(other, this);
}

int is_ATTRIB_STAG(const ENTITY* e) { return e && e->identity(3) == ATTRIB_STAG_TYPE ? 1 : 0; }
int get_ATTRIB_STAG_TYPE() { return ATTRIB_STAG_TYPE; }

bool findEqualStag(const ENTITY* entity, const ATTRIB_STAG* stag)
{
    if (!entity || !stag)
        return false;
    // The stag itself is skipped, so a tag already on the entity does not count as its own
    // duplicate.
    for (ATTRIB* a = find_attrib(entity, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE); a;
         a = find_next_attrib(a, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE))
        if (a != stag && static_cast<ATTRIB_STAG*>(a)->hasSameFeatureId(stag))
            return true;
    return false;
}

int getStagsSortedByFeature(const ENTITY* entity, ENTITY_LIST& out)
{
    std::vector<ATTRIB_STAG*> tags;
    for (ATTRIB* a = find_attrib(entity, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE); a;
         a = find_next_attrib(a, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE))
        tags.push_back(static_cast<ATTRIB_STAG*>(a));
    // Strictly earlier in the same part: only then do two neighbours swap.
    auto before = [](const ATTRIB_STAG* later, const ATTRIB_STAG* earlier) {
        TsDbObjectId pl, pe;
        int il = 0, ie = 0;
        // Both positions must be known and lie in the same part; otherwise the pair is undecidable
        // and counts as not before.
        return TsFwPart::featurePosition(later->featureId().ownerFeature().id(), pl, il) &&
               TsFwPart::featurePosition(earlier->featureId().ownerFeature().id(), pe, ie) && pl == pe &&
               il < ie;
    };
    // An insertion sort by neighbours, because undecidable pairs give no consistent ordering for
    // std::sort. Positions 5, 3, 4 become 3, 5, 4 and then 3, 4, 5. With an undecidable tag X, the
    // row 5, X, 2 stays as it is, since 2 cannot pass X.
    for (std::size_t i = 1; i < tags.size(); ++i)
        for (std::size_t j = i; j > 0 && before(tags[j], tags[j - 1]); --j)
            std::swap(tags[j], tags[j - 1]);
    for (ATTRIB_STAG* t : tags)
        out.add(t);
    return out.count();
}

namespace FwDepId {
long passOnSurfaceId(long surfaceId)
{
    // The high 16 bits hold the generation, the low 16 the signed face number. 65539 is generation
    // 1, face 3, and becomes 131075, generation 2, face 3. For -2 the sign extension of the face
    // fills the high half again, so the result is still -2. The shift is done unsigned because the
    // generation may be negative.
    const std::int32_t old = static_cast<std::int32_t>(surfaceId);
    const std::int32_t generation = (old >> 16) + 1;
    const std::int32_t face = static_cast<std::int16_t>(old & 0xffff);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(generation) << 16) | face;
}
} // namespace FwDepId
