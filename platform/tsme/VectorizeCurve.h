#pragma once
// The engine's curve vectorizer: samples a kernel curve at `segments` + 1 evenly
// spaced parameters from `start` to `end` into `points` (room for segments + 1).
// Answers the number of points written: 0 for fewer than one segment or a
// parameter that is not finite.
#include <gkr/position.h>

class curve;

int vectorize_curve(const curve& c, int segments, double start, double end, position* points);
