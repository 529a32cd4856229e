/*
 * Looks up thread sizes in one process-wide collection of standards and keeps, for a command, the
 * name of the standard it works in. The constructor fills the collection if it is empty and then
 * picks a default name from the drawing's units. Lookups resolve that name through activeStd at
 * the time of the call and scan the standard's sizes in order, so changing the name redirects
 * later lookups. What they return points at the collection's own entries, which the caller does
 * not own.
 */
#include "feature/hole/CIStdThreadCmd.h"

#include <qit/MPreciseDbl.h>

#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>

#include <strings.h>

using Klvx::StandardThreads::NomSize;
using Klvx::StandardThreads::Standard;
using Klvx::StandardThreads::Standards;

Standards CIStdThreadCmd::mStandards(false);

namespace {
bool sameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The size's id ignoring case, or its major diameter exactly the number the text is.
bool sizeMatches(const NomSize& s, const CI_Str& size)
{
    if (sameText(s.id(), size.str()))
        return true;
    const MPreciseDbl d(size.str());
    // There is no tolerance: 0.25 and 0.250 both match a diameter of 0.25, while 0.2501 does not.
    // Text that is no number can match by id only.
    return d.isNumber() && s.majorDia() == d.value();
}

bool pitchMatches(const NomSize& s, const CI_Str& pitch)
{
    if (sameText(s.callout(), pitch.str()))
        return true;
    const MPreciseDbl d(pitch.str());
    // The number is compared with the stored pitch as it stands, with no conversion of units.
    return d.isNumber() && s.pitch() == d.value();
}

bool metricDrawing()
{
    resbuf rb{};
    // A failed read or a value of another type counts as not metric. The type is tested before the
    // integer member is read.
    return tsedGetVar("MEASUREMENT", &rb) == TSRT_NORM && rb.restype == TSRT_SHORT && rb.resval.rint == 1;
}
} // namespace

CIStdThreadCmd::CIStdThreadCmd(const CI_Str& name, const CI_Bitfield& types) : CI_Command(name.c_str(), types)
{
    // The collection must be filled before the default is chosen, since setDefaultStd leaves the
    // name empty when there is nothing to choose from.
    loadStandards(false);
    setDefaultStd();
}

void CIStdThreadCmd::loadStandards(bool force)
{
    // The test is emptiness and not a flag, so a load that yielded nothing is tried again by the
    // next command.
    if (force || mStandards.empty())
        mStandards.load();
}

const Standard* CIStdThreadCmd::findStandard(const std::string& name)
{
    return mStandards.findStandard(name);
}

std::string CIStdThreadCmd::findNomsz(double diameter, NomSize::Units units)
{
    return mStandards.findNomsz(diameter, units);
}

void CIStdThreadCmd::setDefaultStd()
{
    if (mStandards.empty())
        return;
    const bool metric = metricDrawing();
    const Standard* s = findStandard(metric ? Standards::kMetric : Standards::kEnglish);
    if (s == nullptr)
        s = findStandard(metric ? Standards::kEnglish : Standards::kMetric);
    // Taking the first entry is valid here because an empty collection has already returned.
    if (s == nullptr)
        s = &mStandards.begin()->second;
    mActiveStd = s->name();
}

void CIStdThreadCmd::setActiveStdName(const std::string& name)
{
    if (!name.empty())
        mActiveStd = name;
}

const Standard* CIStdThreadCmd::activeStd() const
{
    // No pointer is kept between calls, so a name the collection does not hold falls back to the
    // first standard while mActiveStd stays as it was.
    if (const Standard* s = findStandard(mActiveStd))
        return s;
    return mStandards.empty() ? nullptr : &mStandards.begin()->second;
}

const NomSize* CIStdThreadCmd::getNomSize(const CI_Str& size) const
{
    const Standard* s = activeStd();
    if (s == nullptr)
        return nullptr;
    // Just the internal list is scanned, so a size that exists only as an external thread is not
    // found here, nor by setActiveStd.
    for (auto it = s->internal_begin(); it != s->internal_end(); ++it)
        if (sizeMatches(*it, size))
            return &*it;
    return nullptr;
}

const NomSize* CIStdThreadCmd::getPitch(const CI_Str& size, const CI_Str& pitch) const
{
    const Standard* s = activeStd();
    if (s == nullptr)
        return nullptr;
    // Size and pitch must match on the same entry: with M10 listed first at 1.5 and then at 1.25,
    // a pitch of 1.25 passes over the first and returns the second.
    for (auto it = s->internal_begin(); it != s->internal_end(); ++it)
        if (sizeMatches(*it, size) && pitchMatches(*it, pitch))
            return &*it;
    return nullptr;
}

const NomSize* CIStdThreadCmd::getFitClass(const CI_Str& size, const CI_Str& pitch, const CI_Str& fitClass,
                                           bool internal) const
{
    const Standard* s = activeStd();
    if (s == nullptr)
        return nullptr;
    const Standard::Type type = internal ? Standard::kInternal : Standard::kExternal;
    for (auto it = s->begin(type); it != s->end(type); ++it)
        if (sizeMatches(*it, size) && pitchMatches(*it, pitch) && sameText(it->fitclass(), fitClass.str()))
            return &*it;
    return nullptr;
}

bool CIStdThreadCmd::setActiveStd(const CI_Str& size)
{
    if (size.str().empty())
        return false;
    // getNomSize reads the active standard alone, so a candidate has to be made active to be
    // tried. The old name is copied because the loop overwrites it.
    const std::string before = mActiveStd;
    for (const auto& [name, standard] : mStandards) {
        if (name.empty())
            continue;
        mActiveStd = name;
        if (getNomSize(size) != nullptr)
            return true;
    }
    if (!before.empty())
        mActiveStd = before;
    return false;
}
