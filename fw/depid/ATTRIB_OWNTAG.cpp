/*
 * Records on a kernel entity which feature it belongs to and passes that reference on when the
 * entity is split, copied, merged or replaced. Splits and copies add a tag unconditionally, while
 * replacements and merges of entities other than edges first check that the receiver has none.
 * Small lookup functions and a text label for listings complete it.
 */
#include "depid/ATTRIB_OWNTAG.h"

#include "feature/FwFeatureIdUtil.h"

#include <gkr/topology.h>

#include <cstdio>
#include <utility>

int ATTRIB_OWNTAG_TYPE = -1;
// Constant initialization makes the list ready before any dynamic initializer runs, so a
// restore_def in another file can use it whatever the start-up order.
constinit restore_list ATTRIB_OWNTAG_subclasses;

int ATTRIB_OWNTAG::typeCode() { return ATTRIB_OWNTAG_TYPE; }

namespace {
restore_def gOwnTagDef(ATTRIB_FW_subclasses, "OWNER_TAG", &ATTRIB_OWNTAG_TYPE, FwDepId::restoreBareTag<ATTRIB_OWNTAG>,
                       ATTRIB_OWNTAG_subclasses);
} // namespace

ATTRIB_OWNTAG::ATTRIB_OWNTAG(ENTITY* owner, const DbRef__TsFwFeature& feature)
    : FwFeatureTag(owner, feature)
{
}

void ATTRIB_OWNTAG::debug_ent(FILE* fp) const
{
    ATTRIB_FW::debug_ent(fp);
    debug_string("Feature", FwDepId::featureLabel(mFeature).c_str(), fp);
}

ENTITY* ATTRIB_OWNTAG::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const
{
    auto* t = new ATTRIB_OWNTAG;
    t->copy_common(list, this, pm, dpcpy_skip, scan);
    t->mFeature = mFeature;
    return t;
}

void ATTRIB_OWNTAG::split_owner(ENTITY* piece)
{
    if (piece)
        new ATTRIB_OWNTAG(piece, mFeature);
}

void ATTRIB_OWNTAG::merge_owner(ENTITY* other, logical deleteOwner)
{
    if (!other)
        return;
    // Edges differ from other entities: the tag itself moves, whether or not the survivor has one.
    // Elsewhere this tag stays and the survivor gets a new one for the same feature.
    if (other->identity(1) == EDGE_TYPE) {
        // The edge this tag sits on goes away: the survivor takes the tag itself.
        if (deleteOwner)
            move(other);
        return;
    }
    if (deleteOwner == 1 && !findOwnerTag(other))
        new ATTRIB_OWNTAG(other, mFeature);
}

void ATTRIB_OWNTAG::replace_owner(ENTITY* other, logical replaceOwner)
{
    // This tag stays where it is; the other entity gets its own.
    if (other && replaceOwner && !findOwnerTag(other))
        new ATTRIB_OWNTAG(other, mFeature);
}

int is_ATTRIB_OWNTAG(const ENTITY* e) { return FwDepId::isTagOf(e, ATTRIB_OWNTAG_TYPE) ? 1 : 0; }
int get_ATTRIB_OWNTAG_TYPE() { return ATTRIB_OWNTAG_TYPE; }

ATTRIB_OWNTAG* findOwnerTag(const ENTITY* e) { return FwDepId::firstTag<ATTRIB_OWNTAG>(e, ATTRIB_OWNTAG_TYPE); }

namespace FwDepId {
std::string featureLabel(const DbRef__TsFwFeature& feature)
{
    std::string name;
    FwFeatureIds::featureName(feature, name);
    // The number is the feature's database handle in hexadecimal, or 0 for a null id: handle 42
    // with the name "Rib1" gives "2a : Rib1".
    const TsDbObjectId& id = feature.id();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lx : ", static_cast<unsigned long>(id.isNull() ? 0 : id.handle().value()));
    return buf + name;
}
} // namespace FwDepId
