/*
 * Marks an entity with a feature that modified it and hands the mark on when the owner is split or
 * replaced. replace_owner goes through split_owner, which asks hasSurfModTagOf before it attaches
 * a new tag. Marks of different features can therefore sit side by side on one entity.
 */
#include "depid/ATTRIB_SMODTAG.h"

#include "depid/ATTRIB_OWNTAG.h"

#include <string>

int ATTRIB_SMODTAG_TYPE = -1;
constinit restore_list ATTRIB_SMODTAG_subclasses;

int ATTRIB_SMODTAG::typeCode() { return ATTRIB_SMODTAG_TYPE; }

namespace {
restore_def gSmodTagDef(ATTRIB_FW_subclasses, "SURFMOD_ID", &ATTRIB_SMODTAG_TYPE, FwDepId::restoreBareTag<ATTRIB_SMODTAG>,
                        ATTRIB_SMODTAG_subclasses);
} // namespace

ATTRIB_SMODTAG::ATTRIB_SMODTAG(ENTITY* owner, const DbRef__TsFwFeature& feature)
    : FwFeatureTag(owner, feature)
{
}

// A null other gives a tag with a default feature reference.
ATTRIB_SMODTAG::ATTRIB_SMODTAG(ENTITY* owner, const ATTRIB_SMODTAG* other)
    : FwFeatureTag(owner, other ? other->feature() : DbRef__TsFwFeature())
{
}

void ATTRIB_SMODTAG::debug_ent(FILE* fp) const
{
    ATTRIB_FW::debug_ent(fp);
    debug_string("", ("Modifying feature: " + FwDepId::featureLabel(mFeature)).c_str(), fp);
}

ENTITY* ATTRIB_SMODTAG::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const
{
    auto* t = new ATTRIB_SMODTAG;
    t->copy_common(list, this, pm, dpcpy_skip, scan);
    t->mFeature = mFeature;
    return t;
}

void ATTRIB_SMODTAG::split_owner(ENTITY* piece)
{
    if (piece && !hasSurfModTagOf(piece, mFeature))
        new ATTRIB_SMODTAG(piece, this);
}

void ATTRIB_SMODTAG::replace_owner(ENTITY* other, logical replaceOwner)
{
    // Flag values other than 1 pass nothing on.
    if (replaceOwner == 1)
        split_owner(other);
}

int is_ATTRIB_SMODTAG(const ENTITY* e) { return FwDepId::isTagOf(e, ATTRIB_SMODTAG_TYPE) ? 1 : 0; }
int get_ATTRIB_SMODTAG_TYPE() { return ATTRIB_SMODTAG_TYPE; }

bool hasSurfModTagOf(const ENTITY* e, const DbRef__TsFwFeature& feature)
{
    bool found = false;
    FwDepId::eachTag<ATTRIB_SMODTAG>(e, ATTRIB_SMODTAG_TYPE, [&](ATTRIB_SMODTAG* t) {
        // The walk goes on after a match, so the result is accumulated: once found is true, later
        // tags cannot clear it and are no longer compared.
        found = found || t->feature().isEqualTo(feature);
    });
    return found;
}
