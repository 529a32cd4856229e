// Recompute time after an edit of the root of a chain of parameters (each uses
// the one before) and of a fan (all use the root), for growing sizes. Not a
// test: it prints a table; both columns should grow linearly.
#include "../ParamFixture.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

double editRootAndRecompute(ParamFixture& f, const char* root)
{
    const auto start = std::chrono::steady_clock::now();
    f.setText(root, "2");
    f.recompute(root);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double chain(int n)
{
    ParamFixture f;
    f.make("p0", "1");
    for (int i = 1; i < n; ++i)
        f.make("p" + std::to_string(i), "p" + std::to_string(i - 1) + "+1");
    const double ms = editRootAndRecompute(f, "p0");
    if (f.value("p" + std::to_string(n - 1)) != n + 1.0)
        std::printf("chain of %d: wrong last value %g\n", n, f.value("p" + std::to_string(n - 1)));
    return ms;
}

double fan(int n)
{
    ParamFixture f;
    f.make("root", "1");
    for (int i = 1; i < n; ++i)
        f.make("q" + std::to_string(i), "root*" + std::to_string(i));
    const double ms = editRootAndRecompute(f, "root");
    if (f.value("q" + std::to_string(n - 1)) != 2.0 * (n - 1))
        std::printf("fan of %d: wrong last value\n", n);
    return ms;
}

} // namespace

int main()
{
    std::printf("%10s %14s %14s\n", "parameters", "chain ms", "fan ms");
    for (int n : {1250, 2500, 5000, 10000})
        std::printf("%10d %14.1f %14.1f\n", n, chain(n), fan(n));
    return 0;
}
