#pragma once
// The line a work axis keeps between computes: a root and a direction, filed by
// the file and undo filers as six doubles.
#include <gkr/geometry.h>

class TsDbDwgFiler;

struct FwAxisLine {
    position root;
    vector direction{0, 0, 0};

    // False while the line has no direction.
    bool get(straight& axis) const;
    void write(TsDbDwgFiler* filer) const;
    // Reads the six doubles into `out`; false when the filer failed or a value is
    // not finite (the filer then answers eInvalidInput) and `out` is left alone.
    static bool read(TsDbDwgFiler* filer, FwAxisLine& out);
    // Whether the filer carries a work feature's geometry: the file and undo filers.
    static bool filesGeometry(const TsDbDwgFiler* filer);
};
