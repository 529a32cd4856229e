/*
 * Gathers and checks the input of a loft: an ordered list of owned sections, the loft type, the
 * twist, and a weight, angle and tangency for each end. A section taken out is erased, or, if it
 * carries the original mark, kept in the list as reclaimed, so a place in the list and a place
 * among the live sections can differ. Edits that change the shape drop the tool body through
 * invalidateComputeStages, and makeToolBody skins a new one. The validity checks report a
 * ViolationDesc that violationText puts into words; the edit methods do not run them, so a caller
 * asks first.
 */
#include "feature/sweeploft/TsFwLoftFeatTraits.h"

#include "feature/extrude/FwToolBodyInputs.h"
#include "feature/sweeploft/TsFwGenericLoft.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "params/TsFwParam.h"

#include <gkr/api.h>
#include <gkr/position.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <strings.h>

FW_DEFINE_CONSTRUCTIBLE(TsFwLoftFeatTraits, TsFwVolWithTrimTraits)

namespace {
constexpr Fw::Status kRefused = static_cast<Fw::Status>(5032);

// Sets the reason and returns false in one expression, so that a check can refuse with a single
// return.
bool fail(TsFwLoftFeatTraits::ViolationDesc code, TsFwLoftFeatTraits::ViolationDesc& why)
{
    why = code;
    return false;
}
} // namespace

TsFwLoftFeatTraits::TsFwLoftFeatTraits() { setToDefault(); }

TsFwLoftFeatTraits::TsFwLoftFeatTraits(const DbRef__TsFwPart& part, int mode) : TsFwVolWithTrimTraits(part, mode)
{
    setToDefault();
}

TsFwLoftFeatTraits::~TsFwLoftFeatTraits() = default;

void TsFwLoftFeatTraits::setToDefault()
{
    // The base class resets first, then the loft's own values go on top, the volume feature type
    // among them.
    TsFwVolWithTrimTraits::setToDefault();
    setVolumeFeatureType(kLoft);
    mSections.clear();
    mType = kCubic;
    resetWeightsAnglesAndTangents(1);
    resetWeightsAnglesAndTangents(0);
    mTwist = 0;
}

Fw::Status TsFwLoftFeatTraits::makeCopy(TsFwVolWithTrimTraits*& copy) const
{
    auto* t = new (std::nothrow) TsFwLoftFeatTraits;
    // The pointer is handed out before the fields are copied, so copy holds the new object even
    // when the second step returns a failure.
    copy = t;
    if (t == nullptr)
        return Fw::Status(6);
    return makeCopy(*t);
}

Fw::Status TsFwLoftFeatTraits::makeCopy(TsFwVolWithTrimTraits& target) const
{
    if (Fw::Status st = TsFwVolWithTrimTraits::makeCopy(target); st != Fw::eOk)
        return st;
    auto* t = dynamic_cast<TsFwLoftFeatTraits*>(&target);
    // A target that is no loft takes the base fields only, which counts as success. Copying onto
    // itself must stop here, because the clear below would destroy the very sections to be copied.
    if (t == nullptr || t == this)
        return Fw::eOk;
    // Each copy owns sections of its own.
    t->mSections.clear();
    for (const auto& s : mSections) {
        TsFwLoftXsection* made = nullptr;
        // A failure here leaves the target with the sections copied so far and its old type,
        // weights and angles, so a target that failed is not to be used as a copy.
        if (Fw::Status st = TsFwLoftXsection::make(*s, made); st != Fw::eOk)
            return st;
        t->mSections.emplace_back(made);
    }
    t->mType = mType;
    for (int i = 0; i < 2; ++i) {
        t->mWeight[i] = mWeight[i];
        t->mAngle[i] = mAngle[i];
    }
    t->mTangentStart = mTangentStart;
    t->mTangentEnd = mTangentEnd;
    t->mTwist = mTwist;
    return Fw::eOk;
}

Fw::Status TsFwLoftFeatTraits::makeToolBody(TsFwVolTrimComputeData& data)
{
    // The base class's step must succeed before the skin is made, since both work on the same
    // compute data.
    if (Fw::Status st = TsFwVolWithTrimTraits::makeToolBody(data); st != Fw::eOk)
        return st;
    return TsFwGenericLoft::makeToolBodyFromTraits(*this, data);
}

// --- sections ---------------------------------------------------------------------

bool TsFwLoftFeatTraits::haveEquivalentXsectionInTraits(const TsFwLoftXsection& section, int& index) const
{
    // Looks through reclaimed entries as well, so a hit does not mean that the section is live;
    // appendXsection and isValidForAppend test that themselves. Without a hit the index is -1.
    for (std::size_t i = 0; i < mSections.size(); ++i)
        if (mSections[i]->isEqualTo(section)) {
            index = static_cast<int>(i);
            return true;
        }
    index = -1;
    return false;
}

bool TsFwLoftFeatTraits::uniqueFaceLoopName(const std::string& name) const
{
    // Case does not count, so "LOOP1" and "loop1" clash. A loop whose loop object is still null
    // holds no name yet and is passed over.
    for (const auto& s : mSections)
        if (s->isLoop() && !s->loopObject().isNull() && strcasecmp(s->loopName().c_str(), name.c_str()) == 0)
            return false;
    return true;
}

std::string TsFwLoftFeatTraits::getUniqueFaceLoopName(const std::string& base, const TsFwLoftXsection& section) const
{
    // A section already listed takes the number of its own place, a new one the number after the
    // last. Reclaimed entries count as places too.
    std::size_t place = mSections.size();
    for (std::size_t i = 0; i < mSections.size(); ++i)
        if (mSections[i]->isLoop() && mSections[i]->isEqualTo(section)) {
            place = i;
            break;
        }
    long k = static_cast<long>(place) + 1;
    long most = 0;
    bool clash = false;
    for (const auto& s : mSections) {
        if (!s->isLoop())
            continue;
        const std::string name = s->loopName();
        int number = 0;
        // Only names that start with the base, in any case, and go on with a number take part; the
        // others cannot clash with the name made here.
        if (name.size() < base.size() || strncasecmp(name.c_str(), base.c_str(), base.size()) != 0 ||
            std::sscanf(name.c_str() + base.size(), "%d", &number) != 1)
            continue;
        clash = clash || number == k;
        most = std::max(most, static_cast<long>(number));
    }
    // Adding the highest number found gives one above all of them. With base "Loop", two sections
    // listed and the names Loop1 and Loop3 in use, k starts at 3 and clashes; most is 3, so the
    // result is Loop6.
    if (clash)
        k += most;
    return base + std::to_string(k);
}

Fw::Status TsFwLoftFeatTraits::appendXsection(const TsFwLoftXsection& section)
{
    invalidateComputeStages();
    int index = -1;
    // A section equal to a live one is refused. One equal to a reclaimed entry revives that entry
    // at the end of the list, so the object and its original mark live on and no second copy is
    // made.
    if (haveEquivalentXsectionInTraits(section, index)) {
        auto& entry = mSections[static_cast<std::size_t>(index)];
        if (!entry->isReclaimed())
            return kRefused;
        // The pointer is moved out before the erase, which then removes an empty slot and leaves
        // the section alive.
        std::unique_ptr<TsFwLoftXsection> moved = std::move(entry);
        mSections.erase(mSections.begin() + index);
        std::uint8_t state = moved->state() & static_cast<std::uint8_t>(~TsFwLoftXsection::kReclaimed);
        // An original that comes back has a new place in the order, so it is marked as changed.
        if ((state & TsFwLoftXsection::kOriginal) != 0)
            state |= TsFwLoftXsection::kChanged;
        moved->setState(state);
        mSections.push_back(std::move(moved));
        return Fw::eOk;
    }
    // The limit is on the whole list, reclaimed entries included.
    if (static_cast<int>(mSections.size()) >= kMaxSections)
        return kRefused;
    TsFwLoftXsection* made = nullptr;
    // The list stores a section made from the argument; the caller keeps its own.
    if (Fw::Status st = TsFwLoftXsection::make(section, made); st != Fw::eOk)
        return st;
    mSections.emplace_back(made);
    return Fw::eOk;
}

Fw::Status TsFwLoftFeatTraits::getXsection(int index, const TsFwLoftXsection*& out) const
{
    out = nullptr;
    // The index runs over the whole list, reclaimed entries included, unlike the indices of
    // reclaimXsection and moveXsection, which count live sections. The pointer handed out still
    // belongs to the list.
    if (index < 0 || index >= static_cast<int>(mSections.size()))
        return kRefused;
    out = mSections[static_cast<std::size_t>(index)].get();
    return Fw::eOk;
}

int TsFwLoftFeatTraits::getXsectionCount() const
{
    int n = 0;
    for (const auto& s : mSections)
        n += s->isReclaimed() ? 0 : 1;
    return n;
}

void TsFwLoftFeatTraits::removeAllXsections()
{
    invalidateComputeStages();
    mSections.clear();
}

namespace {
// The list index of the n-th entry not reclaimed; -1 when there is none.
int liveIndex(const std::vector<std::unique_ptr<TsFwLoftXsection>>& list, int n)
{
    // The count goes down at live entries only, because the right side of the && is not evaluated
    // for a reclaimed one. For live, reclaimed, live and n = 1, the first entry takes n to 0, the
    // second is skipped and the third returns 2.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!list[i]->isReclaimed() && n-- == 0)
            return static_cast<int>(i);
    return -1;
}
} // namespace

Fw::Status TsFwLoftFeatTraits::reclaimXsection(int index)
{
    const int at = index >= 0 ? liveIndex(mSections, index) : -1;
    if (at < 0)
        return kRefused;
    // Passes the entry itself, which equivalentIndex finds by its address, so exactly this entry
    // is taken out even if another equals it.
    return reClaimXsection(*mSections[static_cast<std::size_t>(at)]);
}

namespace {
int equivalentIndex(const std::vector<std::unique_ptr<TsFwLoftXsection>>& list, const TsFwLoftXsection& section)
{
    // The same object is looked for before an equal one, so a reference taken from the list leads
    // back to its own entry and not to an earlier one that compares equal.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &section)
            return static_cast<int>(i);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->isEqualTo(section))
            return static_cast<int>(i);
    return -1;
}

void setMarks(TsFwLoftXsection& s, std::uint8_t on, std::uint8_t off)
{
    // The off bits are cleared last, so a bit given in both on and off ends up cleared.
    s.setState(static_cast<std::uint8_t>((s.state() | on) & ~off));
}
} // namespace

const TsFwLoftXsection* TsFwLoftFeatTraits::getStartXsection() const
{
    const int at = liveIndex(mSections, 0);
    return at >= 0 ? mSections[static_cast<std::size_t>(at)].get() : nullptr;
}

const TsFwLoftXsection* TsFwLoftFeatTraits::getEndXsection() const
{
    // A closed loft runs back to its first section, so start and end are the same entry there.
    if (mType == kClosed)
        return getStartXsection();
    for (auto it = mSections.rbegin(); it != mSections.rend(); ++it)
        if (!(*it)->isReclaimed())
            return it->get();
    return nullptr;
}

Fw::Status TsFwLoftFeatTraits::reClaimXsection(const TsFwLoftXsection& section)
{
    invalidateComputeStages();
    const int at = equivalentIndex(mSections, section);
    if (at < 0)
        return kRefused;
    TsFwLoftXsection& entry = *mSections[static_cast<std::size_t>(at)];
    if (entry.isReclaimed())
        return Fw::eOk;
    // Both ends are noted before the change: afterwards the entry may be destroyed, and the first
    // and last live sections may be others. In a closed loft the first section is both, so both
    // sets of end values are reset.
    const bool wasStart = getStartXsection() == &entry;
    const bool wasEnd = getEndXsection() == &entry;
    if ((entry.state() & TsFwLoftXsection::kOriginal) != 0)
        // Kept so that the feature drops its connection on apply and an undo can bring it back.
        setMarks(entry, TsFwLoftXsection::kReclaimed | TsFwLoftXsection::kDeleted, TsFwLoftXsection::kChanged);
    else
        mSections.erase(mSections.begin() + at); // `section` may be that entry: not used below
    // The weight, angle and tangency belonged to the section that left; the one that now stands at
    // that end begins with the defaults.
    if (wasStart)
        resetWeightsAnglesAndTangents(1);
    if (wasEnd)
        resetWeightsAnglesAndTangents(0);
    return Fw::eOk;
}

Fw::Status TsFwLoftFeatTraits::unDoreClaimXsection(const TsFwLoftXsection& section)
{
    invalidateComputeStages();
    const int at = equivalentIndex(mSections, section);
    if (at < 0)
        return kRefused;
    TsFwLoftXsection& entry = *mSections[static_cast<std::size_t>(at)];
    // The reclaimed mark goes before the ends are looked up below, because getStartXsection and
    // getEndXsection skip reclaimed entries and would not see this one.
    setMarks(entry, 0, TsFwLoftXsection::kReclaimed);
    if ((entry.state() & TsFwLoftXsection::kOriginal) != 0)
        setMarks(entry, 0, TsFwLoftXsection::kDeleted);
    // Back in its old place, the section may push another from the end of the loft, so that end's
    // values return to their defaults.
    if (getStartXsection() == &entry)
        resetWeightsAnglesAndTangents(1);
    if (getEndXsection() == &entry)
        resetWeightsAnglesAndTangents(0);
    return Fw::eOk;
}

bool TsFwLoftFeatTraits::markXsection(const TsFwLoftXsection& section)
{
    const int at = equivalentIndex(mSections, section);
    if (at < 0)
        return false;
    TsFwLoftXsection& entry = *mSections[static_cast<std::size_t>(at)];
    // Brings an original back by its marks alone: changed on, reclaimed off. The result tells only
    // whether the section was found, not whether a mark moved.
    if ((entry.state() & TsFwLoftXsection::kOriginal) != 0 && entry.isReclaimed())
        setMarks(entry, TsFwLoftXsection::kChanged, TsFwLoftXsection::kReclaimed);
    return true;
}

bool TsFwLoftFeatTraits::unmarkXsection(const TsFwLoftXsection& section)
{
    const int at = equivalentIndex(mSections, section);
    if (at < 0)
        return false;
    TsFwLoftXsection& entry = *mSections[static_cast<std::size_t>(at)];
    // The reverse of markXsection: an entry marked as changed becomes reclaimed again and stays in
    // the list.
    if ((entry.state() & TsFwLoftXsection::kChanged) != 0)
        setMarks(entry, TsFwLoftXsection::kReclaimed, TsFwLoftXsection::kChanged);
    return true;
}

TsFwLoftXsection* TsFwLoftFeatTraits::getEquivalentXsectionInLoft(const TsFwLoftXsection& section) const
{
    // Reclaimed entries are passed over, so the start point methods below refuse a section that
    // has been taken out. The pointer belongs to the list and ends with its entry.
    for (const auto& s : mSections)
        if (!s->isReclaimed() && s->isEqualTo(section))
            return s.get();
    return nullptr;
}

// --- start points -------------------------------------------------------------------

Fw::Status TsFwLoftFeatTraits::setStartPointFor(const TsFwLoftXsection& section, const TsGePoint3d& point)
{
    TsFwLoftXsection* entry = getEquivalentXsectionInLoft(section);
    if (entry == nullptr)
        return kRefused;
    invalidateComputeStages();
    return entry->setStartPoint(point);
}

Fw::Status TsFwLoftFeatTraits::invalidateStartPointSpecFor(const TsFwLoftXsection& section)
{
    TsFwLoftXsection* entry = getEquivalentXsectionInLoft(section);
    if (entry == nullptr)
        return kRefused;
    // Without a start point node there is no chosen point to lose, so a tool body already built
    // can stay.
    if (!entry->startPointNode().isNull())
        invalidateComputeStages();
    entry->invalidateStartPointSpec();
    return Fw::eOk;
}

Fw::Status TsFwLoftFeatTraits::getStartPointOn(const TsFwLoftXsection& section, TsGePoint3d& point,
                                               bool& userSpecified) const
{
    // Set first, so that the caller reads false and not an old value when the section is not in
    // the loft.
    userSpecified = false;
    const TsFwLoftXsection* entry = getEquivalentXsectionInLoft(section);
    return entry != nullptr ? entry->getStartPoint(point, userSpecified) : kRefused;
}

bool TsFwLoftFeatTraits::isValidForStartPointSpec(const TsFwLoftXsection& section, TsFwLoftXsection*& inLoft) const
{
    // Both must hold: the kind of section admits a start point, and an equal live section is in
    // the loft. The caller gets the loft's own entry, not the section it passed in.
    inLoft = section.isValidForStartPointSpec() ? getEquivalentXsectionInLoft(section) : nullptr;
    return inLoft != nullptr;
}

Fw::Status TsFwLoftFeatTraits::moveXsection(int from, int to)
{
    // from and to count live sections only and are turned into list places here, before the list
    // changes.
    const int a = from >= 0 ? liveIndex(mSections, from) : -1;
    const int b = to >= 0 ? liveIndex(mSections, to) : -1;
    if (a < 0 || b < 0)
        return kRefused;
    if (a == b)
        return Fw::eOk;
    invalidateComputeStages();
    // Moving 0 to 2 in A, B, C, D leaves B, C, D after the erase, and the insert at 2 gives B, C,
    // A, D. The section ends at the place asked for in either direction, and b is still a valid
    // insert position because the erase removed just one entry.
    std::unique_ptr<TsFwLoftXsection> moved = std::move(mSections[static_cast<std::size_t>(a)]);
    mSections.erase(mSections.begin() + a);
    // Out of the list, then in at its new place: the sections between close up.
    mSections.insert(mSections.begin() + b, std::move(moved));
    TsFwLoftXsection& s = *mSections[static_cast<std::size_t>(b)];
    s.setState(static_cast<std::uint8_t>(s.state() | TsFwLoftXsection::kChanged));
    return Fw::eOk;
}

// --- checks -----------------------------------------------------------------------

bool TsFwLoftFeatTraits::isValidForReclaim(const TsFwLoftXsection& section, ViolationDesc& why) const
{
    why = kNoViolation;
    const int at = equivalentIndex(mSections, section);
    if (at < 0)
        return fail(kNotInLoft, why);
    // Live sections are counted, and two must remain, or three for a closed loft: a closed loft of
    // four can lose one, a closed loft of three cannot.
    const int n = getXsectionCount();
    if (n <= 2)
        return fail(kTooFewToReclaim, why);
    if (mType == kClosed && n == 3)
        return fail(kTooFewForClosed, why);
    if (mSections[static_cast<std::size_t>(at)]->isReclaimed())
        return fail(kReclaimedAlready, why);
    return true;
}

bool TsFwLoftFeatTraits::isValidForReclaim(const TsFwLoftXsection& section) const
{
    ViolationDesc why = kNoViolation;
    return isValidForReclaim(section, why);
}

bool TsFwLoftFeatTraits::validAsXsection(const TsFwLoftXsection& section, ViolationDesc& why)
{
    why = kNoViolation;
    if (section.kind() != TsFwLoftXsection::kProfile && section.kind() != TsFwLoftXsection::kWorkPoint &&
        section.kind() != TsFwLoftXsection::kLoop)
        return fail(kNotASection, why);
    if (section.isLoop()) {
        // A loop counts only if its face and its edges can be found now.
        std::vector<EDGE*> edges;
        if (section.getFace() == nullptr || section.getEdges(edges) != Fw::eOk)
            return fail(kNotASection, why);
    } else if (section.isProfile()) {
        BODY* wire = nullptr;
        const Fw::Status st = section.makeWire(wire);
        // The wire is made just for this test. It is deleted before the status is looked at, so
        // that no return below can leave it behind.
        if (wire != nullptr)
            api_del_entity(wire);
        // A sketch with several loops has a status of its own, equal in number to the violation
        // code, and so gets a more exact reason than the other failures.
        if (st == static_cast<Fw::Status>(kSeveralLoops))
            return fail(kSeveralLoops, why);
        if (st != Fw::eOk)
            return fail(kNotASection, why);
    } else {
        position p;
        if (!section.getPoint(p))
            return fail(kNotASection, why);
    }
    return true;
}

bool TsFwLoftFeatTraits::passesLoftSufficiencyTest(int& count, ViolationDesc& why) const
{
    why = kNoViolation;
    count = static_cast<int>(mSections.size());
    if (count == 0)
        return fail(kNoSections, why);
    if (count == 1)
        return fail(kOneSection, why);
    // On success count becomes the number of live sections, while the two refusals above go by the
    // full list. A caller that needs live sections must look at count or run
    // isValidForLoftGeometryType as well.
    count = getXsectionCount();
    return true;
}

bool TsFwLoftFeatTraits::haveMinimumXsecsForType(LoftGeometryType type, ViolationDesc& why) const
{
    why = kNoViolation;
    const int n = getXsectionCount();
    if (n == 0)
        return fail(kNoSections, why);
    if (n == 1)
        return fail(kTooFewSections, why);
    // Linear takes exactly two live sections, closed three or more, and cubic two or more.
    if (type == kLinear && n > 2)
        return fail(kTooManyForLinear, why);
    if (type == kClosed && n < 3)
        return fail(kTooFewForClosed, why);
    return true;
}

bool TsFwLoftFeatTraits::isValidForLoftGeometryType(LoftGeometryType type, ViolationDesc& why) const
{
    why = kNoViolation;
    std::vector<const TsFwLoftXsection*> live;
    for (const auto& s : mSections)
        if (!s->isReclaimed())
            live.push_back(s.get());
    // An empty list passes, so a type can be chosen before the first section is picked.
    if (live.empty())
        return true;
    if (live.size() == 1)
        return fail(kOneSection, why);
    if (type == kLinear && live.size() > 2)
        return fail(kTooManyForLinear, why);
    if (type == kClosed && live.size() < 3)
        return fail(kTooFewForClosed, why);
    int points = 0;
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (!live[i]->isWorkPoint())
            continue;
        ++points;
        if (type == kClosed)
            return fail(kWorkPointInClosed, why);
        // Places are counted among the live sections, so a reclaimed neighbour does not matter.
        // With three live sections a work point at i = 1 is refused, since 1 + 1 is not 3; at 0 or
        // 2 it may stand.
        if (i != 0 && i + 1 != live.size())
            return fail(kWorkPointInMiddle, why);
    }
    if (points > 2)
        return fail(kTooManyWorkPoints, why);
    if (points == 2)
        return fail(type == kLinear ? kTwoWorkPointsLinear : kTooManyWorkPoints, why);
    return true;
}

bool TsFwLoftFeatTraits::isValidForAppend(const TsFwLoftXsection& section, ViolationDesc& why) const
{
    why = kNoViolation;
    int index = -1;
    // A reclaimed equal is no obstacle, because appendXsection brings that entry back.
    if (haveEquivalentXsectionInTraits(section, index) && !mSections[static_cast<std::size_t>(index)]->isReclaimed())
        return fail(kAlreadyInLoft, why);
    if (section.isWorkPoint() && mType == kClosed)
        return fail(kWorkPointInClosed, why);
    std::vector<const TsFwLoftXsection*> live;
    for (const auto& s : mSections)
        if (!s->isReclaimed())
            live.push_back(s.get());
    if (static_cast<int>(live.size()) >= kMaxSections)
        return fail(kTooManyForLinear, why);
    // Counts the work points as they would be with the new section added.
    int points = section.isWorkPoint() ? 1 : 0;
    for (const TsFwLoftXsection* s : live)
        points += s->isWorkPoint() ? 1 : 0;
    // A work point closes the list: nothing follows one that ends it.
    if (!live.empty() && live.back()->isWorkPoint() && live.size() > 1)
        return fail(kWorkPointInMiddle, why);
    if (points > 2)
        return fail(kTooManyWorkPoints, why);
    if (mType == kLinear && live.size() == 1 && points == 2)
        return fail(kTwoWorkPointsLinear, why);
    if (mType == kLinear && live.size() >= 2)
        return fail(kTooManyForLinear, why);
    if (!live.empty() && !section.isWorkPoint() && !live.back()->isWorkPoint()) {
        // Two sections on one plane make no volume.
        position r1, n1, r2, n2;
        // Both planes are needed for the comparison; a section that cannot give one is refused.
        // Only the last live section is compared, not the earlier ones.
        if (!live.back()->getPlane(r1, n1) || !section.getPlane(r2, n2))
            return fail(kMissingSection, why);
        // The length of the cross product of the normals is near zero when the planes are
        // parallel, and off measures how far the second plane's point lies from the first along
        // its normal. With both normals (0,0,1) and points (0,0,0) and (5,0,0), both values are 0
        // and the section is refused; with (5,0,2) off is 2 and it passes.
        const double cross = std::hypot(n1.y() * n2.z() - n1.z() * n2.y(), n1.z() * n2.x() - n1.x() * n2.z(),
                                        n1.x() * n2.y() - n1.y() * n2.x());
        const double off = (r2.x() - r1.x()) * n1.x() + (r2.y() - r1.y()) * n1.y() + (r2.z() - r1.z()) * n1.z();
        if (cross < 1e-9 && std::fabs(off) < 1e-6)
            return fail(kSamePlane, why);
    }
    return true;
}

bool TsFwLoftFeatTraits::isValidForTermination(ViolationDesc& why) const
{
    why = kNoViolation;
    if (mType == kClosed)
        return fail(kTerminationOfClosed, why);
    // One live work point anywhere in the loft rules a termination out; a reclaimed one does not
    // count.
    for (const auto& s : mSections)
        if (!s->isReclaimed() && s->isWorkPoint())
            return fail(kTerminationAtWorkPoint, why);
    return true;
}

bool TsFwLoftFeatTraits::isValidForTangency(ViolationDesc& why, int isStart) const
{
    why = kNoViolation;
    const TsFwLoftXsection* end = nullptr;
    // For the start the first live section is kept; for the end each live one replaces the one
    // before, so the last remains.
    for (const auto& s : mSections)
        if (!s->isReclaimed()) {
            if (isStart != 0 && end == nullptr)
                end = s.get();
            else if (isStart == 0)
                end = s.get();
        }
    if (end == nullptr)
        return fail(kMissingSection, why);
    // Profiles and work points are refused with a reason for each end, which leaves edge loops,
    // the sections that have a face to be tangent to.
    if (end->isProfile())
        return fail(isStart != 0 ? kStartTangentAtProfile : kEndTangentAtProfile, why);
    if (end->isWorkPoint())
        return fail(isStart != 0 ? kStartTangentAtWorkPoint : kEndTangentAtWorkPoint, why);
    if (mType == kClosed && isStart == 0)
        return false;
    if (mType == kLinear)
        return fail(kTangentInLinear, why);
    return true;
}

const char* TsFwLoftFeatTraits::violationText(ViolationDesc why)
{
    // There is no default case: a value without a text of its own falls through to the general
    // sentence after the switch, so a new violation needs a line here.
    switch (why) {
    case kNoViolation: return "";
    case kNotASection: return "the selection is no sketch, work point or edge loop";
    case kWorkPointInClosed: return "a closed loft cannot pass through a work point";
    case kNoSections: return "no sections were selected";
    case kOneSection: return "a loft needs at least two sections";
    case kMissingSection: return "a section cannot be found";
    case kTooManyForLinear: return "a linear loft takes exactly two sections";
    case kTooManyWorkPoints: return "a loft takes at most two work points";
    case kWorkPointInMiddle: return "a work point can only be the first or the last section";
    case kStartTangentAtWorkPoint: return "the start is a work point: it cannot be tangent to a face";
    case kEndTangentAtWorkPoint: return "the end is a work point: it cannot be tangent to a face";
    case kStartTangentAtProfile: return "the start is a sketch: only an edge loop can be tangent to a face";
    case kEndTangentAtProfile: return "the end is a sketch: only an edge loop can be tangent to a face";
    case kTooFewForClosed: return "a closed loft needs at least three sections";
    case kTooFewSections: return "a loft needs at least two sections";
    case kTwoWorkPointsLinear: return "a linear loft cannot run between two work points";
    case kAlreadyInLoft: return "the section is in the loft already";
    case kNotInLoft: return "the section is not in the loft";
    case kReclaimedAlready: return "the section has been taken out already";
    case kTooFewToReclaim: return "a loft keeps at least two sections";
    case kTangentInLinear: return "a linear loft has no end tangency";
    case kTerminationOfClosed: return "a closed loft cannot end at a termination";
    case kTerminationAtWorkPoint: return "a loft through a work point cannot end at a termination";
    case kSamePlane: return "the section lies on the plane of the section before it";
    case kSeveralLoops: return "the sketch has more than one loop";
    }
    return "the section cannot be taken";
}

// --- settings ---------------------------------------------------------------------

void TsFwLoftFeatTraits::setLoftType(LoftGeometryType type)
{
    // Setting the same type again keeps the tool body. Whether the sections suit the new type is
    // not tested here; isValidForLoftGeometryType answers that.
    if (type != mType)
        invalidateComputeStages();
    mType = type;
}

Fw::Status TsFwLoftFeatTraits::setWeight(const std::string& text, int isStart)
{
    double value = 0;
    // The text is evaluated in the part's scope only to test it. What is stored is the text, so an
    // expression is kept as it was written.
    if (Fw::Status st = TsFwParam::evaluate(value, text, FwToolBodyInputs::scopeOf(getPart())); st != Fw::eOk)
        return st;
    // Accepts values above 0 and up to 1e6. The test is written as !(value > 0), which NaN fails
    // as well. A refusal leaves the old weight and the tool body as they were.
    if (!std::isfinite(value) || !(value > 0) || value > 1e6)
        return kRefused;
    invalidateComputeStages();
    // Slot 0 is the start and slot 1 the end; an isStart other than 1 means the end.
    mWeight[isStart == 1 ? 0 : 1] = text;
    return Fw::eOk;
}

Fw::Status TsFwLoftFeatTraits::setAngle(const std::string& text, int isStart)
{
    double value = 0;
    if (Fw::Status st = TsFwParam::evaluate(value, text, FwToolBodyInputs::scopeOf(getPart())); st != Fw::eOk)
        return st;
    // Both limits are allowed here, 0 and 180, while a weight of 0 is refused.
    if (!std::isfinite(value) || value < 0 || value > 180)
        return kRefused;
    invalidateComputeStages();
    mAngle[isStart == 1 ? 0 : 1] = text;
    return Fw::eOk;
}

void TsFwLoftFeatTraits::resetWeightsAnglesAndTangents(int isStart)
{
    // The same slots as in setWeight and setAngle. The defaults are stored as text like any other
    // entry, and the tool body is left to the caller to drop.
    const int i = isStart == 1 ? 0 : 1;
    mWeight[i] = "1.0";
    mAngle[i] = "90.0";
    (isStart == 1 ? mTangentStart : mTangentEnd) = false;
}

void TsFwLoftFeatTraits::setTangentToFace(int isStart, bool on)
{
    // The reference picks the flag of one end, so that the comparison and the assignment below
    // work on the same one.
    bool& flag = isStart == 1 ? mTangentStart : mTangentEnd;
    if (flag != on)
        invalidateComputeStages();
    flag = on;
}

void TsFwLoftFeatTraits::setTwistType(int shift)
{
    // Any shift is taken as given, without a range check; only a different one drops the tool
    // body.
    if (shift != mTwist)
        invalidateComputeStages();
    mTwist = shift;
}

void TsFwLoftFeatTraits::getToolBody(BODY*& body) const
{
    // Cleared first, so the caller gets null when there is no trim brep, no tool body in it or no
    // compute data.
    body = nullptr;
    TsFwTrimBrep* trim = nullptr;
    if (getTrimBrep(trim) == Fw::eOk && trim != nullptr && trim->isToolBodyPresent()) {
        TsFwVolTrimComputeData* data = nullptr;
        trim->getComputeData(data);
        body = data != nullptr ? data->toolBody() : nullptr;
    }
}

// The methods above call this when sections or settings change, so that getToolBody does not go on
// giving a body skinned from earlier input. A new method that alters the shape must call it too.
void TsFwLoftFeatTraits::invalidateComputeStages() { dropToolBody(); }
