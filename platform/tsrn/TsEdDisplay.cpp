#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsRnSysVars.h>

#include <tsdb/TdsName.h>
#include <tsdb/TsDbObjectId.h>

#include <cstdio>

TsEdDisplay& TsEdDisplay::instance()
{
    static TsEdDisplay d;
    return d;
}

int TsEdDisplay::count(const std::string& kind) const
{
    int n = 0;
    for (const std::string& e : mEvents)
        if (e.compare(0, kind.size(), kind) == 0 && (e.size() == kind.size() || e[kind.size()] == ' '))
            ++n;
    return n;
}

int tsedRedraw(const tds_name ent, int mode)
{
    if (mode < 0 || mode > 4)
        return TSRT_ERROR;
    std::string what = "all";
    if (ent != nullptr && !(ent[0] == 0 && ent[1] == 0)) {
        TsDbObjectId id;
        if (tsdbGetObjectId(id, ent) != Tsrn::eOk || id.isNull())
            return TSRT_ERROR;
        what = id.handle().toString();
    }
    TsEdDisplay::instance().record("redraw " + what + " " + std::to_string(mode));
    return TSRT_NORM;
}

int tsedUpdateDisplay()
{
    TsEdDisplay::instance().record("update");
    return TSRT_NORM;
}

int tsedGrVecs(const resbuf* vlist, tds_matrix)
{
    int n = 0;
    for (const resbuf* r = vlist; r; r = r->rbnext)
        if (r->restype == TSRT_POINT || r->restype == TSRT_3DPOINT)
            ++n;
    if (n % 2 != 0)
        return TSRT_ERROR;
    TsEdDisplay::instance().record("grvecs " + std::to_string(n / 2));
    return TSRT_NORM;
}

int tsedGrDraw(const double* from, const double* to, int color, int highlight)
{
    if (from == nullptr || to == nullptr)
        return TSRT_ERROR;
    TsEdDisplay::instance().record("grdraw " + std::to_string(color));
    return TSRT_NORM;
}

int tsedTextScr()
{
    TsEdDisplay::instance().record("textscr");
    return TSRT_NORM;
}

int tsedGraphScr()
{
    TsEdDisplay::instance().record("graphscr");
    return TSRT_NORM;
}

// Model and paper space inside a layout only (TILEMODE 0); CVPORT tells which.
static int switchSpace(short viewport, const char* what)
{
    TsRnSysVars& v = TsRnSysVars::instance();
    if (v.getInt("TILEMODE", 1) != 0)
        return TSRT_ERROR;
    v.setInternal("CVPORT", TsRnVarValue::ofShort(viewport));
    TsEdDisplay::instance().record(what);
    return TSRT_NORM;
}

int tsedMspace() { return switchSpace(2, "mspace"); }
int tsedPspace() { return switchSpace(1, "pspace"); }
