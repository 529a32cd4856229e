/*
 * Orders version stamps by major, minor and corrective number first and by build second, using a
 * table of paired stamps when the left triple is the higher one. The other ordering operators are
 * built on operator<, so a change there reaches all of them. The two static arrays are parallel:
 * index i in one belongs to index i in the other, and they must be filled before stamps of
 * different branches are compared.
 */
#include "TsFwVersion.h"

std::vector<TsFwVersion> TsFwVersion::mOldVersion;
std::vector<TsFwVersion> TsFwVersion::mCorrespondingNewVersion;
const TsFwVersion TsFwVersion::kNull;

namespace {

bool sameVersionTriple(const TsMeVersion& a, const TsMeVersion& b)
{
    return a.major() == b.major() && a.minor() == b.minor() && a.corrective() == b.corrective();
}

bool lessVersionTriple(const TsMeVersion& a, const TsMeVersion& b)
{
    if (a.major() != b.major())
        return a.major() < b.major();
    if (a.minor() != b.minor())
        return a.minor() < b.minor();
    return a.corrective() < b.corrective();
}

} // namespace

int TsFwVersion::operator<(const TsFwVersion& other) const
{
    const TsMeVersion& a = mVersion;
    const TsMeVersion& b = other.mVersion;
    if (lessVersionTriple(a, b))
        return 1;
    if (sameVersionTriple(a, b))
        return a.build() < b.build() ? 1 : 0;
    // a's triple is higher: b may be an old-branch stamp whose new-branch
    // counterpart shares a's triple.
    for (std::size_t i = 0; i < mOldVersion.size(); ++i) {
        if (mOldVersion[i].mVersion != b)
            continue;
        const TsMeVersion& corresponding =
            i < mCorrespondingNewVersion.size() ? mCorrespondingNewVersion[i].mVersion : kNull.mVersion;
        if (sameVersionTriple(a, corresponding))
            return a.build() < corresponding.build() ? 1 : 0;
    }
    return 0;
}

int TsFwVersion::operator<=(const TsFwVersion& other) const
{
    return (mVersion == other.mVersion || *this < other) ? 1 : 0;
}

int TsFwVersion::operator>(const TsFwVersion& other) const
{
    return (mVersion != other.mVersion && !(*this < other)) ? 1 : 0;
}

int TsFwVersion::operator>=(const TsFwVersion& other) const
{
    return (*this < other) ? 0 : 1;
}

void TsFwVersion::initCorrespondenceArrays()
{
    static const std::uint16_t kOldBuilds[] = {14, 15, 16, 17, 18, 19, 20};
    static const std::uint16_t kNewBuilds[] = {1, 2, 4, 5, 6, 7, 9};
    // Each service construction fills the arrays; a reload must not append a second copy.
    clearCorrespondenceArrays();
    for (std::size_t i = 0; i < 7; ++i) {
        mOldVersion.emplace_back(1, 2, 0, kOldBuilds[i]);
        mCorrespondingNewVersion.emplace_back(2, 0, 0, kNewBuilds[i]);
    }
}

void TsFwVersion::clearCorrespondenceArrays()
{
    mOldVersion.clear();
    mCorrespondingNewVersion.clear();
}
