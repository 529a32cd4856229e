#include <tsme/VectorizeCurve.h>

#include <gkr/geometry.h>

#include <cmath>

int vectorize_curve(const curve& c, int segments, double start, double end, position* points)
{
    if (segments < 1 || !points || !std::isfinite(start) || !std::isfinite(end))
        return 0;
    for (int i = 0; i <= segments; ++i) {
        // The last point is the end parameter itself, not a rounded sum.
        const double t = i == segments ? end : start + (end - start) * i / segments;
        points[i] = c.eval_position(t);
    }
    return segments + 1;
}
