/*
 * Compares, orders, prints and files the ids that trace body geometry back to its features. The
 * two equality tests share one comparison of numbers and leaf and differ in how they compare the
 * parent chains. Filing runs in a fixed order of parents, leaf, surface id and vertex names, which
 * reader and writer must both keep; the reader leaves out what the drawing's version did not
 * store. dwgInFieldsVersioned stands in front of the reader and handles the oldest layout itself.
 */
#include "feature/TsFwFeatureId.h"

#include "feature/FwFeatureIdUtil.h"
#include "feature/TsFwArrayParentFeatureId.h"

#include <tsdb/TsDbDwgFiler.h>

#include <string>

namespace {
// These limits are applied to file filers alone; with other filers the version is ignored and the
// full current layout is read.
const TsFwVersion kLayout2000(2, 0, 0, 0);
const TsFwVersion kVertexNames3002(3, 0, 0, 2);
const TsFwVersion kReferencesOnly4000(4, 0, 0, 0);

unsigned hexId(const DbRef__TsFwFeature& f) { return static_cast<unsigned>(f.id().asOldId()); }
} // namespace

TsFwFeatureId::TsFwFeatureId(const TsFwParentFeatureIdList& parents, const DbRef__TsFwFeature& leaf, long surfaceId)
    : mParents(parents), mLeaf(leaf), mSurfaceId(static_cast<std::int32_t>(surfaceId))
{
}

// Such an id has no parents and keeps kNullFeatSurfId as its surface id; the vertex names alone
// tell it from others of the same leaf.
TsFwFeatureId::TsFwFeatureId(const Int32TsMeValArray& vertexNames, const DbRef__TsFwFeature& leaf)
    : mLeaf(leaf), mVertexNames(vertexNames)
{
}

TsFwFeatureId& TsFwFeatureId::operator=(const TsFwFeatureId& other)
{
    if (this != &other) {
        mParents = other.mParents;
        mLeaf = other.mLeaf;
        mSurfaceId = other.mSurfaceId;
        mVertexNames = other.mVertexNames;
    }
    return *this;
}

long TsFwFeatureId::arrayInstance() const
{
    // isArrayParent guards the cast, here and in the setters: other links have no instance to
    // read.
    for (const TsFwParentFeatureId* l = mParents.start(); l; l = l->next())
        if (l->isArrayParent())
            return static_cast<const TsFwArrayParentFeatureId*>(l)->instanceId();
    return 0;
}

// Changes the same link that arrayInstance reads. Without an array link nothing is stored, and
// arrayInstance goes on giving 0.
void TsFwFeatureId::setArrayInstance(long instance)
{
    for (TsFwParentFeatureId* l = mParents.start(); l; l = l->next())
        if (l->isArrayParent()) {
            static_cast<TsFwArrayParentFeatureId*>(l)->instanceId(instance);
            return;
        }
}

// Matching the feature as well reaches an inner array link when the chain holds several, where the
// other overload would stop at the first.
void TsFwFeatureId::setArrayInstance(const DbRef__TsFwFeature& feature, long instance)
{
    for (TsFwParentFeatureId* l = mParents.start(); l; l = l->next())
        if (l->isArrayParent() && l->feature() == feature) {
            static_cast<TsFwArrayParentFeatureId*>(l)->instanceId(instance);
            return;
        }
}

DbRef__TsFwFeature TsFwFeatureId::ownerFeature() const
{
    const DbRef__TsFwFeature owner = mParents.ownerFeature();
    return owner.isNull(1) ? mLeaf : owner;
}

// The numbers are not looked at: an id with surface id 7 but no parents and no leaf is still null.
int TsFwFeatureId::isNull() const { return mParents.nbrParents() == 0 && mLeaf.isNull(1); }

std::vector<TsDbObjectId> TsFwFeatureId::getFeatureObjIds() const
{
    std::vector<TsDbObjectId> ids;
    ids.reserve(8);
    // The leaf goes in even when it is null, so the result has at least one entry and entry 0 is
    // the leaf.
    ids.push_back(mLeaf.id());
    for (const TsFwParentFeatureId* l = mParents.start(); l; l = l->next())
        ids.push_back(l->feature().id());
    return ids;
}

bool TsFwFeatureId::sameNumbersAndLeaf(const TsFwFeatureId& other) const
{
    // The order of the names does not matter: {3, 5} matches {5, 3}. Names are looked up one way,
    // so the lengths must agree first, or {3, 5} would match {3}.
    if (mVertexNames.length() != other.mVertexNames.length())
        return false;
    for (int i = 0; i < other.mVertexNames.length(); ++i)
        if (!mVertexNames.contains(other.mVertexNames[i]))
            return false;
    return mSurfaceId == other.mSurfaceId && mLeaf == other.mLeaf;
}

int TsFwFeatureId::operator==(const TsFwFeatureId& other) const
{
    return sameNumbersAndLeaf(other) && (mParents == other.mParents);
}

bool TsFwFeatureId::isExactlyEqualTo(const TsFwFeatureId& other) const
{
    return sameNumbersAndLeaf(other) && mParents.isExactlyEqualTo(other.mParents);
}

bool TsFwFeatureId::operator<(const TsFwFeatureId& other) const
{
    // The comparison is signed, so kNullFeatSurfId and other negative ids sort before 0. Ids that
    // differ just in vertex names are equivalent here although operator== tells them apart, so an
    // ordered set keeps one of them.
    if (mSurfaceId != other.mSurfaceId)
        return mSurfaceId < other.mSurfaceId;
    // A leaf that cannot be opened orders as an empty name.
    std::string a, b;
    FwFeatureIds::featureName(mLeaf, a);
    FwFeatureIds::featureName(other.mLeaf, b);
    if (int c = a.compare(b))
        return c < 0;
    return mParents.compare(other.mParents) < 0;
}

void TsFwFeatureId::print(FILE* fp) const
{
    char line[512];
    auto out = [&](const char* fmt, auto... args) {
        // snprintf cuts a line at 511 characters, so a long feature name is shortened and does not
        // overrun the buffer.
        std::snprintf(line, sizeof line, fmt, args...);
        FwFeatureIds::printLine(fp, line);
    };
    std::string name;
    if (mParents.nbrParents() > 0) {
        out("%s", "Parent features");
        out("%s", "====== ========");
        for (const TsFwParentFeatureId* l = mParents.start(); l; l = l->next()) {
            name.clear();
            FwFeatureIds::featureName(l->feature(), name);
            out("Parent feature reference %x : %s", hexId(l->feature()), name.c_str());
            if (l->isArrayParent()) {
                const long inst = static_cast<const TsFwArrayParentFeatureId*>(l)->instanceId();
                // The instance id packs two 16-bit numbers: 0x00020003 prints as 2 and 3. The
                // masks also keep a negative id from printing as negative halves.
                out("                       Instance Id: [%3d][%3d]", static_cast<int>((inst >> 16) & 0xffff),
                    static_cast<int>(inst & 0xffff));
            }
        }
    }
    name.clear();
    if (!mLeaf.isNull(1) && FwFeatureIds::featureName(mLeaf, name))
        out("Leaf feature reference %x : %s", hexId(mLeaf), name.c_str());
    else
        out("Leaf feature reference %x : 0x0", hexId(mLeaf));
    out("%s", "==== ======= =========");
    if (mSurfaceId == kNullFeatSurfId) {
        out("%s", "Feature surface id is kNullFeatSurfId");
    } else {
        // The halves are taken from an unsigned copy so that the shift brings in no sign bits.
        const std::uint32_t u = static_cast<std::uint32_t>(mSurfaceId);
        out("        Feature Surface Id (hex): %x", u);
        out("                           (dec): %d", static_cast<int>(mSurfaceId));
        // The sign bit chooses the form and is masked out of the upper half: 0x80030005 prints 3
        // and 5 as a miter face, while 0x00030005 prints 3 and 5 as plain halves.
        if (mSurfaceId < 0) {
            out("    RIGHT MITER FACE 15 Bits (dec):  %d", static_cast<int>((u >> 16) & 0x7fff));
            out("    Least Significant 16 Bits (dec): %d", static_cast<int>(u & 0xffff));
        } else {
            out("                      (msb)(lsb): [%6d][%6d]", static_cast<int>(u >> 16), static_cast<int>(u & 0xffff));
        }
    }
    out("%s", "Vertex names :");
    for (int i = 0; i < mVertexNames.length(); ++i)
        out("\t\t%x", static_cast<unsigned>(mVertexNames[i]));
}

Tsrn::ErrorStatus TsFwFeatureId::dwgOutFields(TsDbDwgFiler* filer, int stopAfterReferences) const
{
    if (!FwFeatureIds::filesIds(filer))
        return filer->filerStatus();
    mParents.dwgOutFields(filer);
    mLeaf.dwgOutFields(filer);
    // The flag acts on file filers alone; other filers go on to the numbers whatever it says.
    if (filer->filerType() == TsDb::kFileFiler && stopAfterReferences)
        return filer->filerStatus();
    filer->writeInt32(mSurfaceId);
    mVertexNames.dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwFeatureId::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version, int stopAfterReferences)
{
    if (!FwFeatureIds::filesIds(filer))
        return filer->filerStatus();
    const bool file = filer->filerType() == TsDb::kFileFiler;
    if (mParents.dwgInFields(filer) != Tsrn::eOk || mLeaf.dwgInFields(filer) != Tsrn::eOk)
        return filer->filerStatus();
    if (file && stopAfterReferences && version >= kReferencesOnly4000)
        return filer->filerStatus();
    // Read into a local, so that a failed read leaves the surface id unchanged.
    std::int32_t sid = mSurfaceId;
    if (filer->readInt32(&sid) != Tsrn::eOk)
        return filer->filerStatus();
    mSurfaceId = sid;
    if (!(file && version < kVertexNames3002))
        mVertexNames.dwgInFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwFeatureId::dwgInFieldsVersioned(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    if (!(filer->filerType() == TsDb::kFileFiler && version < kLayout2000))
        return dwgInFields(filer, version, 0);
    // The old layout: leaf, the one array parent's feature, surface id, its instance.
    DbRef__TsFwFeature leaf, parent;
    // The four reads go into locals and the status is tested once after them, so a failure leaves
    // the id as it was.
    std::int32_t sid = kNullFeatSurfId, instance = -1;
    leaf.dwgInFields(filer);
    parent.dwgInFields(filer);
    filer->readInt32(&sid);
    filer->readInt32(&instance);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mLeaf = leaf;
    mSurfaceId = sid;
    // The old record has room for one parent, so the chain is replaced by a single array link,
    // made even when the parent read is null. Vertex names are not part of this layout and stay
    // untouched.
    mParents.clear();
    TsFwArrayParentFeatureId link(DbRef__TsFwFeature(), -1);
    link.feature(parent);
    link.instanceId(instance);
    mParents.push(link);
    return filer->filerStatus();
}
