/*
 * Stores knots in a plain vector beside the tolerance used to compare them. Constructors, append()
 * and the writable index accept values as they come, so keeping the order is up to the caller.
 * Queries work on the current contents and cache nothing.
 */
#pragma once
#include <cstddef>
#include <vector>

// Non-decreasing knot sequence with the tolerance under which two knots count as one.
class TsGeKnotVector {
public:
    explicit TsGeKnotVector(double tol = 1e-9) : mTol(tol) {}
    TsGeKnotVector(int size, const double* knots, double tol = 1e-9);
    TsGeKnotVector(const std::vector<double>& knots, double tol = 1e-9) : mKnots(knots), mTol(tol) {}

    int length() const { return static_cast<int>(mKnots.size()); }
    bool isEmpty() const { return mKnots.empty(); }
    // No range check: i must lie in 0 to length() - 1.
    double operator[](int i) const { return mKnots[static_cast<std::size_t>(i)]; }
    double& operator[](int i) { return mKnots[static_cast<std::size_t>(i)]; }
    // An empty vector also gives 0, so test isEmpty() where that matters.
    double startParam() const { return mKnots.empty() ? 0.0 : mKnots.front(); }
    double endParam() const { return mKnots.empty() ? 0.0 : mKnots.back(); }
    const std::vector<double>& asArray() const { return mKnots; }

    // Number of knots equal (within tolerance) to the knot at index i.
    int multiplicityAt(int i) const;
    // The argument type picks the overload: multiplicityAt(1) asks about index 1,
    // multiplicityAt(1.0) about the value 1.
    int multiplicityAt(double param) const;
    bool isOn(double knot) const { return multiplicityAt(knot) > 0; }
    bool contains(double param) const;
    bool isNonDecreasing() const;
    void getDistinctKnots(std::vector<double>& knots, std::vector<int>* multiplicity = nullptr) const;
    int numIntervals() const;

    TsGeKnotVector& append(double knot) { mKnots.push_back(knot); return *this; }
    // Growing pads with 0.0, which breaks the order after positive knots until they are filled in.
    // A negative n empties the vector.
    TsGeKnotVector& setLogicalLength(int n) { mKnots.resize(n > 0 ? static_cast<std::size_t>(n) : 0u); return *this; }
    // u -> first + last - u, in reverse order.
    TsGeKnotVector& reverse();
    double tolerance() const { return mTol; }
    TsGeKnotVector& setTolerance(double tol) { mTol = tol; return *this; }

    bool isEqualTo(const TsGeKnotVector& other) const;
    bool operator==(const TsGeKnotVector& other) const { return isEqualTo(other); }

private:
    std::vector<double> mKnots;
    double mTol;
};
