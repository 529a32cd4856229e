/*
 * Works on plain row-first N x N arrays, with N deduced from the argument, so nothing is
 * allocated. The routines share no state and don't call one another. determinant and invert reduce
 * a local copy of their input, exchanging rows so that they divide by the largest candidate left
 * in the column.
 */
#pragma once
// Internal helpers shared by the 2D and 3D matrices (not installed API).
#include <cmath>
#include <utility>

namespace TsGeDetail {

template <int N>
void setIdentity(double (&m)[N][N])
{
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            m[r][c] = r == c ? 1.0 : 0.0;
}

// out = a * b (out must not be a or b).
template <int N>
void multiply(const double (&a)[N][N], const double (&b)[N][N], double (&out)[N][N])
{
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            double s = 0.0;
            for (int k = 0; k < N; ++k)
                s += a[i][k] * b[k][j];
            out[i][j] = s;
        }
}

template <int N>
void transposeInPlace(double (&m)[N][N])
{
    // Starting c at r + 1 swaps each off-diagonal pair once; a full loop would swap it back.
    for (int r = 0; r < N; ++r)
        for (int c = r + 1; c < N; ++c)
            std::swap(m[r][c], m[c][r]);
}

// Determinant of an N x N matrix by elimination with partial pivoting.
template <int N>
double determinant(const double (&in)[N][N])
{
    double a[N][N];
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
            a[r][c] = in[r][c];
    double det = 1.0;
    for (int k = 0; k < N; ++k) {
        int p = k;
        for (int r = k + 1; r < N; ++r)
            if (std::fabs(a[r][k]) > std::fabs(a[p][k]))
                p = r;
        if (a[p][k] == 0.0)
            return 0.0;
        if (p != k) {
            for (int c = 0; c < N; ++c)
                std::swap(a[p][c], a[k][c]);
            // A row exchange flips the sign: {{0,1},{1,0}} needs one exchange and gives -1.
            det = -det;
        }
        det *= a[k][k];
        for (int r = k + 1; r < N; ++r) {
            const double f = a[r][k] / a[k][k];
            for (int c = k; c < N; ++c)
                a[r][c] -= f * a[k][c];
        }
    }
    return det;
}

// Gauss-Jordan inverse; false when a pivot falls to tol or below.
template <int N>
bool invert(const double (&in)[N][N], double (&out)[N][N], double tol)
{
    double a[N][N];
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) {
            a[r][c] = in[r][c];
            // out starts as the identity and takes every row operation done on a, so it holds the
            // inverse once a has become the identity.
            out[r][c] = r == c ? 1.0 : 0.0;
        }
    for (int k = 0; k < N; ++k) {
        int p = k;
        for (int r = k + 1; r < N; ++r)
            if (std::fabs(a[r][k]) > std::fabs(a[p][k]))
                p = r;
        // tol is compared with the pivot itself, not scaled to the matrix. On false, out holds a
        // half-reduced result.
        if (std::fabs(a[p][k]) <= tol)
            return false;
        if (p != k)
            for (int c = 0; c < N; ++c) {
                std::swap(a[p][c], a[k][c]);
                std::swap(out[p][c], out[k][c]);
            }
        const double d = a[k][k];
        for (int c = 0; c < N; ++c) {
            a[k][c] /= d;
            out[k][c] /= d;
        }
        for (int r = 0; r < N; ++r) {
            if (r == k)
                continue;
            // f is copied first because the loop below overwrites a[r][k] when c reaches k.
            const double f = a[r][k];
            if (f == 0.0)
                continue;
            for (int c = 0; c < N; ++c) {
                a[r][c] -= f * a[k][c];
                out[r][c] -= f * out[k][c];
            }
        }
    }
    return true;
}

} // namespace TsGeDetail
