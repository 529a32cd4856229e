/*
 * Answers questions about a knot sequence: how often a knot repeats, which values are distinct and
 * how many spans they enclose. Knots closer than the tolerance count as one. The grouping and
 * range tests rely on ascending order, which isNonDecreasing() can check but the other methods
 * take for granted.
 */
#include <tsge/TsGeKnotVector.h>

#include <algorithm>
#include <cmath>

TsGeKnotVector::TsGeKnotVector(int size, const double* knots, double tol) : mTol(tol)
{
    if (knots && size > 0)
        mKnots.assign(knots, knots + size);
}

int TsGeKnotVector::multiplicityAt(int i) const
{
    if (i < 0 || i >= length())
        return 0;
    return multiplicityAt(mKnots[static_cast<size_t>(i)]);
}

int TsGeKnotVector::multiplicityAt(double param) const
{
    int n = 0;
    // Scans the whole sequence, so the count doesn't depend on order.
    for (double k : mKnots)
        if (std::fabs(k - param) <= mTol)
            ++n;
    return n;
}

bool TsGeKnotVector::contains(double param) const
{
    return !mKnots.empty() && param >= mKnots.front() - mTol && param <= mKnots.back() + mTol;
}

bool TsGeKnotVector::isNonDecreasing() const
{
    // The negated >= also rejects NaN, which a plain < test would let through.
    for (size_t i = 1; i < mKnots.size(); ++i)
        if (!(mKnots[i] >= mKnots[i - 1]))
            return false;
    return true;
}

void TsGeKnotVector::getDistinctKnots(std::vector<double>& knots, std::vector<int>* multiplicity) const
{
    knots.clear();
    if (multiplicity)
        multiplicity->clear();
    for (double k : mKnots) {
        // Compared with the first knot of the group, so small steps can't chain: with tolerance
        // 0.1, the knots 0, 0.08, 0.16 give 0 (twice) and 0.16.
        if (!knots.empty() && std::fabs(k - knots.back()) <= mTol) {
            if (multiplicity)
                ++multiplicity->back();
            continue;
        }
        knots.push_back(k);
        if (multiplicity)
            multiplicity->push_back(1);
    }
}

int TsGeKnotVector::numIntervals() const
{
    std::vector<double> d;
    getDistinctKnots(d);
    // Knots 0,0,1,3,3 have three distinct values, hence two spans.
    return d.empty() ? 0 : static_cast<int>(d.size()) - 1;
}

TsGeKnotVector& TsGeKnotVector::reverse()
{
    if (mKnots.empty())
        return *this;
    // Taken before the knots are overwritten. 0,1,3 has sum 3 and becomes 0,2,3, so the range is
    // kept.
    const double sum = mKnots.front() + mKnots.back();
    std::reverse(mKnots.begin(), mKnots.end());
    for (double& k : mKnots)
        k = sum - k;
    return *this;
}

bool TsGeKnotVector::isEqualTo(const TsGeKnotVector& other) const
{
    if (mKnots.size() != other.mKnots.size())
        return false;
    for (size_t i = 0; i < mKnots.size(); ++i)
        if (std::fabs(mKnots[i] - other.mKnots[i]) > mTol)
            return false;
    return true;
}
