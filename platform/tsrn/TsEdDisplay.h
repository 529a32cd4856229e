#pragma once
// Display services of the host. There is no screen: redraws, display updates, vectors
// and screen switches are recorded in order so that tests can inspect them.
#include <tsrn/TsRnCodes.h>

#include <string>
#include <vector>

typedef double tds_matrix[4][4];

// Redraw modes: 1 redraw, 2 undraw, 3 highlight, 4 unhighlight.
int tsedRedraw(const tds_name ent, int mode);
int tsedUpdateDisplay();
// Temporary vectors: a list of (colour TSRT_SHORT, from point, to point) triples;
// a null matrix means none.
int tsedGrVecs(const resbuf* vlist, tds_matrix mat);
int tsedGrDraw(const double* from, const double* to, int color, int highlight);
int tsedTextScr();
int tsedGraphScr();
// Model space through the current viewport / paper space (TILEMODE 0 only).
int tsedMspace();
int tsedPspace();

class TsEdDisplay {
public:
    static TsEdDisplay& instance();
    void record(const std::string& event) { mEvents.push_back(event); }
    const std::vector<std::string>& events() const { return mEvents; }
    // Events of one kind ("redraw", "update", "grvecs", ...) counted.
    int count(const std::string& kind) const;
    void clear() { mEvents.clear(); }

private:
    std::vector<std::string> mEvents;
};
