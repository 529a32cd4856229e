#pragma once
#pragma GCC visibility push(default)
// A 3 x 3 matrix of second moments (an inertia tensor), rows and columns x, y, z.
class tensor {
public:
    tensor() = default;
    double element(int row, int column) const { return e_[row][column]; }
    double& element(int row, int column) { return e_[row][column]; }

private:
    double e_[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
};
#pragma GCC visibility pop
