/*
 * Maintains an owning, doubly linked chain of parent links from the outermost feature inwards.
 * Everything added is cloned through the link's virtual copy(), and everything removed goes
 * through unlinkAndDelete, so the two end pointers and the count change together. Comparisons walk
 * from the first link, with operator== also allowing for one extra pattern link at the end. Filing
 * writes the count and then the links; reading rebuilds the chain, except during id translation,
 * which updates the existing links.
 */
#include "feature/TsFwParentFeatureIdList.h"

#include "feature/FwFeatureIdUtil.h"
#include "feature/TsFwArrayParentFeatureId.h"

#include <tsdb/TsDbDwgFiler.h>

#include <cstdint>

namespace {
// The class name of the pattern feature, whose first instance names its geometry
// both with and without a trailing pattern link.
const char* const kPatternFeatureClass = "TsFwPatternFeat";

bool isFirstPatternInstanceLink(const TsFwParentFeatureId* link)
{
    if (!link || !link->isArrayParent() || link->feature().isNull())
        return false;
    // The cast is valid because isArrayParent() was tested above; a plain link has no instance id.
    const long instance = static_cast<const TsFwArrayParentFeatureId*>(link)->instanceId();
    return (instance == 1 || instance == 65537) && FwFeatureIds::featureIsExactly(link->feature(), kPatternFeatureClass);
}
} // namespace

TsFwParentFeatureIdList::TsFwParentFeatureIdList(const TsFwParentFeatureIdList& other) { push(other); }

TsFwParentFeatureIdList& TsFwParentFeatureIdList::operator=(const TsFwParentFeatureIdList& other)
{
    // Without this test, self-assignment would delete the links before they could be copied.
    if (this != &other) {
        clear();
        push(other);
    }
    return *this;
}

TsFwParentFeatureIdList::~TsFwParentFeatureIdList() { clear(); }

void TsFwParentFeatureIdList::push(const TsFwParentFeatureId& link)
{
    // The copy's constructor sets the old last link's next pointer, so only the list's own ends
    // and count remain to be updated here.
    mpEnd = link.copy(mpEnd, nullptr);
    if (!mpStart)
        mpStart = mpEnd;
    ++mCount;
}

void TsFwParentFeatureIdList::push(const TsFwParentFeatureIdList& other)
{
    // Count first: pushing a list onto itself must not run forever.
    const int n = other.mCount;
    TsFwParentFeatureId* l = other.mpStart;
    for (int i = 0; i < n && l; ++i, l = l->next())
        push(*l);
}

void TsFwParentFeatureIdList::append(const TsFwParentFeatureId& link)
{
    mpStart = link.copy(nullptr, mpStart);
    if (!mpEnd)
        mpEnd = mpStart;
    ++mCount;
}

void TsFwParentFeatureIdList::append(const TsFwParentFeatureIdList& other)
{
    // From the other's last link to its first, each in front: the order is kept.
    const TsFwParentFeatureIdList copy(other);
    // The local copy keeps the walk finite when a list is put before itself. Putting [A, B] before
    // [C] first gives [B, C], then [A, B, C].
    for (TsFwParentFeatureId* l = copy.mpEnd; l; l = l->previous())
        append(*l);
}

// The link must belong to this list. Its neighbours are joined first, or the matching end pointer
// moves when there is no neighbour; deleting the only link leaves both ends null.
void TsFwParentFeatureIdList::unlinkAndDelete(TsFwParentFeatureId* link)
{
    TsFwParentFeatureId* p = link->previous();
    TsFwParentFeatureId* n = link->next();
    if (p)
        p->setNext(n);
    else
        mpStart = n;
    if (n)
        n->setPrevious(p);
    else
        mpEnd = p;
    --mCount;
    delete link;
}

TsFwParentFeatureId* TsFwParentFeatureIdList::pop()
{
    if (!mpEnd)
        return nullptr;
    // The caller gets a detached copy because the link itself is deleted with its place in the
    // list.
    TsFwParentFeatureId* out = mpEnd->copy(nullptr, nullptr);
    unlinkAndDelete(mpEnd);
    return out;
}

TsFwParentFeatureId* TsFwParentFeatureIdList::remove()
{
    if (!mpStart)
        return nullptr;
    TsFwParentFeatureId* out = mpStart->copy(nullptr, nullptr);
    unlinkAndDelete(mpStart);
    return out;
}

Fw::Status TsFwParentFeatureIdList::pop(const TsFwParentFeatureIdList& other)
{
    // Popping from a copy leaves the other list unchanged. For [A, B, C] and [B, C], C and then B
    // are removed and [A] remains. Only features are compared, not instances, and links removed
    // before a mismatch stay removed.
    TsFwParentFeatureIdList rest(other);
    for (int i = 0; i < other.mCount; ++i) {
        if (!mpEnd)
            return Fw::Status(5000);
        TsFwParentFeatureId* theirs = rest.pop();
        const bool same = theirs && theirs->feature() == mpEnd->feature();
        delete theirs;
        if (!same)
            return Fw::Status(5000);
        unlinkAndDelete(mpEnd);
    }
    return Fw::Status(0);
}

void TsFwParentFeatureIdList::clear()
{
    while (mpEnd)
        unlinkAndDelete(mpEnd);
}

DbRef__TsFwFeature TsFwParentFeatureIdList::ownerFeature() const
{
    return mpStart ? mpStart->feature() : DbRef__TsFwFeature();
}

void TsFwParentFeatureIdList::parentFeatures(const TsFwFeatureTsMeDbRefArray& features)
{
    int i = 0;
    for (TsFwParentFeatureId* l = mpStart; l && i < features.length(); l = l->next(), ++i)
        l->feature(features[i]);
}

int TsFwParentFeatureIdList::areAncestors(const TsFwParentFeatureIdList& other) const
{
    // Having at least as many links as the other list also guarantees that a is not null while b
    // is walked below.
    if (other.mCount > mCount)
        return 0;
    for (const TsFwParentFeatureId *a = mpStart, *b = other.mpStart; b; a = a->next(), b = b->next())
        if (!(*b == *a))
            return 0;
    return 1;
}

int TsFwParentFeatureIdList::compare(const TsFwParentFeatureIdList& other) const
{
    const TsFwParentFeatureId *a = mpStart, *b = other.mpStart;
    // The first differing link decides; if one chain runs out first, the shorter sorts before the
    // longer, so [A] comes before [A, B].
    for (; a && b; a = a->next(), b = b->next())
        if (int c = a->compare(*b))
            return c < 0 ? -1 : 1;
    if (a)
        return 1;
    if (b)
        return -1;
    return 0;
}

int TsFwParentFeatureIdList::operator==(const TsFwParentFeatureIdList& other) const
{
    const TsFwParentFeatureIdList* shorter = this;
    const TsFwParentFeatureIdList* longer = &other;
    if (mCount > other.mCount)
        std::swap(shorter, longer);
    const int diff = longer->mCount - shorter->mCount;
    if (diff == 1) {
        // [A, P] equals [A] when P is instance 1 or 65537 of the pattern feature. The minimum of
        // two links keeps a lone pattern link from equalling an empty list.
        if (longer->mCount < 2 || !isFirstPatternInstanceLink(longer->mpEnd))
            return 0;
    } else if (diff != 0) {
        return 0;
    }
    // Links at the same position from the first, left operand's rule deciding.
    for (const TsFwParentFeatureId *a = mpStart, *b = other.mpStart; a && b; a = a->next(), b = b->next()) {
        // The extra link has no partner, so the walk stops before it.
        if (diff == 1 && (a == longer->mpEnd || b == longer->mpEnd))
            break;
        if (!(*a == *b))
            return 0;
    }
    return 1;
}

bool TsFwParentFeatureIdList::isExactlyEqualTo(const TsFwParentFeatureIdList& other) const
{
    if (mCount != other.mCount)
        return false;
    for (const TsFwParentFeatureId *a = mpStart, *b = other.mpStart; a && b; a = a->next(), b = b->next())
        if (!a->isExactlyEqualTo(*b))
            return false;
    return true;
}

Tsrn::ErrorStatus TsFwParentFeatureIdList::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (!FwFeatureIds::filesIds(filer))
        return filer->filerStatus();
    // The count comes first because the reader needs it to know how many type bytes follow.
    filer->writeInt32(mCount);
    for (const TsFwParentFeatureId* l = mpStart; l; l = l->next())
        l->dwgOutFields(filer);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwParentFeatureIdList::dwgInFields(TsDbDwgFiler* filer)
{
    if (!FwFeatureIds::filesIds(filer))
        return filer->filerStatus();
    std::int32_t n = 0;
    if (filer->filerType() == TsDb::kIdFiler) {
        // Id translation reads the references in place: the list keeps its shape.
        filer->readInt32(&n);
        // The count and type bytes are read only to move past them; the links already in the list
        // determine how many references are read.
        for (TsFwParentFeatureId* l = mpStart; l && filer->filerStatus() == Tsrn::eOk; l = l->next()) {
            std::uint8_t type = 0;
            filer->readUInt8(&type);
            l->dwgInFields(filer);
        }
        return filer->filerStatus();
    }
    clear();
    if (filer->readInt32(&n) != Tsrn::eOk)
        return filer->filerStatus();
    // Every link takes at least its type byte: a count the record cannot hold is damage.
    const std::int64_t left = static_cast<std::int64_t>(filer->size()) - filer->tell();
    // With 10 bytes left, a count of 11 is refused before any link is allocated. A negative count
    // is refused too.
    if (n < 0 || n > left) {
        filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
        return filer->filerStatus();
    }
    // A filer error ends the loop, and the links read up to then stay in the list.
    for (std::int32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
        std::uint8_t type = 0;
        if (filer->readUInt8(&type) != Tsrn::eOk)
            break;
        if (type == TsFwParentFeatureId::kParentFeatureId) {
            push(TsFwParentFeatureId());
            // push() stores a copy, so the fields must be read into the list's own link at mpEnd,
            // not into the temporary.
            mpEnd->dwgInFields(filer);
        } else if (type == TsFwParentFeatureId::kArrayParentFeatureId) {
            push(TsFwArrayParentFeatureId());
            mpEnd->dwgInFields(filer);
        } else {
            // An unknown link type: a plain link with no feature, nothing more read.
            push(TsFwParentFeatureId());
        }
    }
    return filer->filerStatus();
}
