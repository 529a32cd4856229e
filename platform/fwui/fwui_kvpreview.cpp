// KVPREVIEW: a picture of a part as its preview window shows it. The command makes the
// window, points its view at the part, drives it with the mouse as a person would
// (a drag in orbit mode, then wheel steps) and writes what the window shows as a PNG.
#include "fwui_kvpreview.h"

#include "feature/hole/KlvxExternalThreadFeat.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "feature/hole/TsFwThreadDisplay.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartImage.h"

#include <tsdb/TdsName.h>
#include <tsdb/entities/TsDbExtents.h>
#include <tsgs/TsGsDevice.h>
#include <tsgs/TsGsView.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr double kMaxAngle = 360.0;
constexpr double kMinZoom = 1e-3, kMaxZoom = 1e3;

void refuse(const std::string& text)
{
    tsutPrintf("\n%s\n", text.c_str());
    TsRnCommandRunner::fail("KVPREVIEW: " + text);
}

// Asks for a number; Enter takes the default. False when cancelled or refused.
bool askNumber(const char* prompt, double def, double lo, double hi, const char* what, double& value)
{
    value = def;
    const int rc = tsedGetReal(prompt, &value);
    if (rc == TSRT_NONE) {
        value = def;
        return true;
    }
    if (rc != TSRT_NORM)
        return false;
    if (!std::isfinite(value) || value < lo || value > hi) {
        char range[64];
        std::snprintf(range, sizeof range, "%g to %g", lo, hi);
        refuse(std::string("The ") + what + " must be a number from " + range + ".");
        return false;
    }
    return true;
}

// Steps adding up to total, an even number of them (an odd total starts with 2 and -1),
// so that moves alternating one pixel across them end where they began.
std::vector<int> evenSteps(int total)
{
    std::vector<int> steps;
    const int sign = total < 0 ? -1 : 1;
    int n = std::abs(total);
    if (n % 2 == 1) {
        steps = {2 * sign, -sign};
        n -= 1;
    }
    for (int i = 0; i < n; ++i)
        steps.push_back(sign);
    return steps;
}

// Moves of the mouse (offsets from the press point, in window pixels) that orbit the
// view by ax degrees about its x axis and ay about its y axis, one degree a pixel. An
// axis whose angle is 0 is turned one degree and back between the moves about the other.
std::vector<CPoint> orbitDrag(int ax, int ay)
{
    std::vector<CPoint> moves;
    if (ax != 0 && ay != 0) {
        moves.emplace_back(-ax, ay);
        return moves;
    }
    const bool alongX = ax != 0;
    int x = 0, y = 0, flip = 1;
    for (int s : evenSteps(alongX ? ax : ay)) {
        if (alongX) {
            x -= s;
            y += flip;
        } else {
            y += s;
            x -= flip;
        }
        flip = -flip;
        moves.emplace_back(x, y);
    }
    return moves;
}

// The thread lines the part shows now: entities of their own (a cosmetic thread's
// displays, a tapped hole's circles and arcs), so the preview adds them to the part.
// `lines` counts the circles and arcs they draw.
std::vector<TsDbObjectId> threadLines(const TsDbObjectId& partId, int& lines)
{
    std::vector<TsDbObjectId> out;
    lines = 0;
    TsFwFeatureTsMeDbRefArray features;
    {
        DbRef<TsFwPart> part(partId, TsDb::kForRead);
        if (!part.isOpen())
            return out;
        part->getFeature(TsFwFeature::desc(), features);
    }
    for (int i = 0; i < features.length(); ++i) {
        DbRef<TsFwFeature> f(features[i].id(), TsDb::kForRead);
        if (!f.isOpen() || f->visibilitySuppressed())
            continue;
        if (const auto* thread = KlvxExternalThreadFeat::cast(f.get())) {
            for (int k = 0; k < thread->displayCount(); ++k) {
                DbRef<TsFwThreadDisplay> d(thread->display(k).id(), TsDb::kForRead);
                // The displayed flag only marks use within an update pass: a display of
                // the thread's list is shown whenever it is visible.
                if (!d.isOpen() || d->visibility() != TsDb::kVisible)
                    continue;
                out.push_back(d.id());
                lines += static_cast<int>(d->circles().size() + d->arcs().size());
            }
        } else if (const auto* hole = TsFwHoleFeat::cast(f.get())) {
            for (const TsDbObjectId& c : hole->getDisplayCurves()) {
                DbRef<TsDbEntity> e(c, TsDb::kForRead);
                if (!e.isOpen() || e->visibility() != TsDb::kVisible)
                    continue;
                out.push_back(c);
                ++lines;
            }
        }
    }
    return out;
}

void cmdKvPreview()
{
    tds_name ent{};
    double pick[3];
    const int rc = tsedEntSel("\nSelect part to preview: ", ent, pick);
    if (rc != TSRT_NORM)
        return;
    TsDbObjectId id;
    TsFwPart* part = nullptr;
    if (tsdbGetObjectId(id, ent) != Tsrn::eOk || tsdbOpenObject(part, id, TsDb::kForRead) != Tsrn::eOk) {
        refuse("The object is not a part.");
        return;
    }
    TsDbExtents box;
    const bool hasBody = part->body() != nullptr && part->getGeomExtents(box) == Tsrn::eOk;
    part->close();
    if (!hasBody) {
        refuse("The part has no body to show.");
        return;
    }
    double ax, ay, zoom;
    if (!askNumber("\nOrbit about the view's X axis in degrees <0>: ", 0, -kMaxAngle, kMaxAngle, "angle", ax) ||
        !askNumber("\nOrbit about the view's Y axis in degrees <0>: ", 0, -kMaxAngle, kMaxAngle, "angle", ay) ||
        !askNumber("\nZoom factor <1>: ", 1, kMinZoom, kMaxZoom, "zoom factor", zoom))
        return;
    char file[4096];
    if (tsedGetStringB(1, "\nPicture file name: ", file, sizeof file) != TSRT_NORM || file[0] == '\0') {
        refuse("No file name was given.");
        return;
    }

    TsFwPartImage image;
    if (!image.Create(nullptr, "KVPREVIEW", 0, RECT{0, 0, kWidth, kHeight}, nullptr, 0)) {
        refuse("The preview window could not be made.");
        return;
    }
    image.init();
    // Centre the view on the part, with room for it turned any way.
    const TsGePoint3d lo = box.minPoint(), hi = box.maxPoint();
    const TsGePoint3d centre = lo + (hi - lo) / 2;
    const double size = 1.1 * (hi - lo).length();
    if (image.view() == nullptr || image.view()->dolly(centre - image.view()->target()) != Tsrn::eOk ||
        !std::isfinite(size) || size <= 0) {
        refuse("The part is too large or too small to show.");
        return;
    }
    image.setPart(size, id);
    int lines = 0;
    for (const TsDbObjectId& line : threadLines(id, lines))
        image.addObject(line);

    const int iax = static_cast<int>(std::lround(ax)), iay = static_cast<int>(std::lround(ay));
    const CPoint press(kWidth / 2, kHeight / 2);
    image.setInteractionMode(TsFwPartImage::kOrbit);
    image.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    if (iax != 0 || iay != 0)
        for (const CPoint& m : orbitDrag(iax, iay))
            image.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + m.x, press.y + m.y));
    // Wheel steps zoom by 1.1 forwards and 0.9 backwards.
    const int wheel = zoom >= 1 ? static_cast<int>(std::lround(std::log(zoom) / std::log(1.1)))
                                : -static_cast<int>(std::lround(std::log(zoom) / std::log(0.9)));
    for (int i = 0; i < std::abs(wheel); ++i)
        image.PostMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, wheel > 0 ? WHEEL_DELTA : -WHEEL_DELTA),
                          MAKELPARAM(press.x, press.y));
    AfxPumpMessages();
    // The wheel asks for no repaint: the picture is drawn once the view is set.
    image.SendMessage(WM_PAINT);

    std::string why;
    if (image.device()->writePng(file, &why) != Tsrn::eOk) {
        refuse("Cannot write " + std::string(file) + ": " + why);
        return;
    }
    tsutPrintf("\nPreview of the part written to %s (%d x %d pixels).\n", file, kWidth, kHeight);
    if (lines > 0)
        tsutPrintf("Thread lines shown: %d.\n", lines);
}

} // namespace

void registerKvPreview(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVPREVIEW", "KVPREVIEW", TsRx::kModal, &cmdKvPreview);
}
