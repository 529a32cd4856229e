#pragma once

// A parameter interval, bounded or not on either side.
class TsGeInterval {
public:
    explicit TsGeInterval(double tol = 1e-12) : mTol(tol) {}
    TsGeInterval(double lower, double upper, double tol = 1e-12);
    // One-sided interval: bounded below at bound when boundedBelow, else above.
    TsGeInterval(bool boundedBelow, double bound, double tol = 1e-12);

    TsGeInterval& set(double lower, double upper);
    TsGeInterval& set(bool boundedBelow, double bound);
    TsGeInterval& set(); // unbounded
    void getBounds(double& lower, double& upper) const { lower = mLower; upper = mUpper; }
    double lowerBound() const { return mLower; }
    double upperBound() const { return mUpper; }
    bool isBounded() const { return mBoundedBelow && mBoundedAbove; }
    bool isBoundedBelow() const { return mBoundedBelow; }
    bool isBoundedAbove() const { return mBoundedAbove; }
    bool isUnBounded() const { return !mBoundedBelow && !mBoundedAbove; }
    // Upper minus lower; -1 when unbounded.
    double length() const;
    bool contains(double value) const;
    // value brought inside the bounds.
    double clamp(double value) const;
    double tolerance() const { return mTol; }
    TsGeInterval& setTolerance(double tol) { mTol = tol; return *this; }
    bool isEqualAtLower(double value) const;
    bool isEqualAtUpper(double value) const;
    bool operator==(const TsGeInterval& o) const;

private:
    double mLower = 0.0;
    double mUpper = 0.0;
    bool mBoundedBelow = false;
    bool mBoundedAbove = false;
    double mTol;
};
