#pragma once

// Two tolerances: points closer than equalPoint are equal; vectors whose difference is
// shorter than equalVector are equal (and the same value drives parallel and unit tests).
class TsGeTol {
public:
    TsGeTol() = default;
    TsGeTol(double equalPoint, double equalVector) : mEqualPoint(equalPoint), mEqualVector(equalVector) {}

    double equalPoint() const { return mEqualPoint; }
    double equalVector() const { return mEqualVector; }
    void setEqualPoint(double t) { mEqualPoint = t; }
    void setEqualVector(double t) { mEqualVector = t; }

private:
    double mEqualPoint = 1e-10;
    double mEqualVector = 1e-10;
};
