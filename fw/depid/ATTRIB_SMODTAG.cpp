#include "depid/ATTRIB_SMODTAG.h"

#include "depid/ATTRIB_OWNTAG.h"

#include <string>

int ATTRIB_SMODTAG_TYPE = -1;
constinit restore_list ATTRIB_SMODTAG_subclasses;

namespace {
ENTITY* restoreSmodTag()
{
    auto* t = new ATTRIB_SMODTAG;
    t->restore_common();
    return t;
}
restore_def gSmodTagDef(ATTRIB_FW_subclasses, "SURFMOD_ID", &ATTRIB_SMODTAG_TYPE, restoreSmodTag,
                        ATTRIB_SMODTAG_subclasses);
} // namespace

ATTRIB_SMODTAG::ATTRIB_SMODTAG(ENTITY* owner, const DbRef__TsFwFeature& feature)
    : FwTagProtocol(owner), mFeature(feature)
{
}

ATTRIB_SMODTAG::ATTRIB_SMODTAG(ENTITY* owner, const ATTRIB_SMODTAG* other) : FwTagProtocol(owner)
{
    if (other)
        mFeature = other->mFeature;
}

void ATTRIB_SMODTAG::setFeature(const DbRef__TsFwFeature& feature)
{
    backup();
    mFeature = feature;
}

void ATTRIB_SMODTAG::roll_swap(ENTITY* other)
{
    ATTRIB_FW::roll_swap(other);
    auto* o = static_cast<ATTRIB_SMODTAG*>(other);
    DbRef__TsFwFeature mine = mFeature;
    mFeature = o->mFeature;
    o->mFeature = mine;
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
    if (replaceOwner == 1)
        split_owner(other);
}

int is_ATTRIB_SMODTAG(const ENTITY* e) { return FwDepId::isTagOf(e, ATTRIB_SMODTAG_TYPE) ? 1 : 0; }
int get_ATTRIB_SMODTAG_TYPE() { return ATTRIB_SMODTAG_TYPE; }

bool hasSurfModTagOf(const ENTITY* e, const DbRef__TsFwFeature& feature)
{
    bool found = false;
    FwDepId::eachTag<ATTRIB_SMODTAG>(e, ATTRIB_SMODTAG_TYPE, [&](ATTRIB_SMODTAG* t) {
        found = found || t->feature().isEqualTo(feature);
    });
    return found;
}
