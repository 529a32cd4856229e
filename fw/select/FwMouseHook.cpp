/*
 * Passes the host's window messages to the live MouseHook objects and converts between screen
 * pixels and world points. Constructors enter each hook in one static list, and the list going
 * from empty to filled or back installs or removes the two host callbacks. The filter callback
 * asks hooks whether to suppress a message; the watch callback has messageCB turn it into virtual
 * handler calls, for the mouse first with the screen point and then with the world point. The
 * conversions read the view variables afresh on each call, so they follow zooms and pans.
 */
#include "select/FwMouseHook.h"

#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdMisc.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>

// Messages the host's window layer does not name.
#ifndef WM_COMMAND
#define WM_COMMAND 0x0111
#endif
#ifndef WM_RBUTTONUP
#define WM_RBUTTONUP 0x0205
#endif

std::list<void*> MouseHook::mlstHooks;

namespace {

// Takes a 2D or 3D point variable, with z set to 0 for a 2D one. False for another type, a failed
// read or a non-finite coordinate; in the last case out has already been written.
bool readPointVar(const char* name, TsGePoint3d& out)
{
    resbuf rb{};
    if (tsedGetVar(name, &rb) != TSRT_NORM || (rb.restype != TSRT_POINT && rb.restype != TSRT_3DPOINT))
        return false;
    out = TsGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.restype == TSRT_3DPOINT ? rb.resval.rpoint[2] : 0);
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

// Accepts real and short variables alike, because a setting such as PICKBOX is an integer while
// VIEWSIZE is a real.
bool readRealVar(const char* name, double& out)
{
    resbuf rb{};
    if (tsedGetVar(name, &rb) != TSRT_NORM)
        return false;
    if (rb.restype == TSRT_REAL)
        out = rb.resval.rreal;
    else if (rb.restype == TSRT_SHORT)
        out = rb.resval.rint;
    else
        return false;
    return std::isfinite(out);
}

// Between world (0) and user (1) coordinates.
bool convert(const TsGePoint3d& p, int from, int to, TsGePoint3d& out)
{
    // tsedTrans takes each coordinate system as a result buffer holding a short code. The 0 passed
    // after them makes it treat the input as a point, not a displacement, so the UCS origin
    // counts.
    resbuf f{}, t{};
    f.restype = t.restype = TSRT_SHORT;
    f.resval.rint = static_cast<short>(from);
    t.resval.rint = static_cast<short>(to);
    const double in[3] = {p.x, p.y, p.z};
    double r[3];
    if (tsedTrans(in, &f, &t, 0, r) != TSRT_NORM)
        return false;
    out = TsGePoint3d(r[0], r[1], r[2]);
    return true;
}

// The host's view of the UCS plane: centre (user coordinates), screen size in pixels
// and drawing units per pixel. Only a plan view maps screen points onto that plane.
struct View {
    TsGePoint3d centre;
    double width = 0, height = 0, unitsPerPixel = 0;
};

bool currentView(View& v)
{
    TsGePoint3d screen, dir;
    double size = 0;
    if (!readPointVar("VIEWCTR", v.centre) || !readPointVar("SCREENSIZE", screen) || !readRealVar("VIEWSIZE", size) ||
        !readPointVar("VIEWDIR", dir))
        return false;
    if (!(screen.x > 0) || !(screen.y > 0) || !(size > 0))
        return false;
    // The tolerance is relative to z, so the length of VIEWDIR does not matter: (0,0,5) passes,
    // while (0.001,0,1) and a view from below, (0,0,-1), are refused. A zero vector fails the last
    // test.
    if (std::fabs(dir.x) > 1e-10 * std::fabs(dir.z) || std::fabs(dir.y) > 1e-10 * std::fabs(dir.z) || !(dir.z > 0)) {
        tsutPrintf("\nThe cursor follows plan views of the UCS only; this view looks another way.");
        return false;
    }
    v.width = screen.x;
    v.height = screen.y;
    // VIEWSIZE is the view height in drawing units: 300 units over 600 pixels give 0.5 units per
    // pixel. The same scale serves both axes.
    v.unitsPerPixel = size / screen.y;
    return true;
}

} // namespace

MouseHook::MouseHook() { addTarget(this); }

// A copy is a live hook of its own and has to enter the list itself, or it would receive no
// messages.
MouseHook::MouseHook(const MouseHook& other) : mCursor(other.mCursor) { addTarget(this); }

MouseHook::~MouseHook() { removeTarget(this); }

// The pointer must have been converted from a MouseHook*, since the callbacks cast it straight
// back from void*. The callbacks are registered before the first entry goes in, while the list is
// still empty.
void MouseHook::addTarget(void* hook)
{
    if (mlstHooks.empty()) {
        tsedRegisterWatchWinMsg(&MouseHook::msgCB);
        tsedRegisterFilterWinMsg(&MouseHook::inputFieldWatchMessage);
    }
    mlstHooks.push_back(hook);
}

void MouseHook::removeTarget(void* hook)
{
    // Erases one entry at most; a pointer that is not in the list changes nothing there.
    const auto it = std::find(mlstHooks.begin(), mlstHooks.end(), hook);
    if (it != mlstHooks.end())
        mlstHooks.erase(it);
    if (mlstHooks.empty()) {
        tsedRemoveWatchWinMsg(&MouseHook::msgCB);
        tsedRemoveFilterWinMsg(&MouseHook::inputFieldWatchMessage);
    }
}

// Probes by registering: a success means the callback was absent, so the probe takes its own
// registration out again and leaves the host as it was.
bool MouseHook::callbacksInstalled()
{
    // The host refuses a second registration: one that succeeds shows there was none.
    const bool watch = !tsedRegisterWatchWinMsg(&MouseHook::msgCB);
    if (!watch)
        tsedRemoveWatchWinMsg(&MouseHook::msgCB);
    const bool filter = !tsedRegisterFilterWinMsg(&MouseHook::inputFieldWatchMessage);
    if (!filter)
        tsedRemoveFilterWinMsg(&MouseHook::inputFieldWatchMessage);
    return watch && filter;
}

void MouseHook::msgCB(const MSG* msg)
{
    if (msg == nullptr)
        return;
    // The next node is taken first: a hook may remove itself while it handles the message.
    for (auto it = mlstHooks.begin(); it != mlstHooks.end();) {
        const auto next = std::next(it);
        static_cast<MouseHook*>(*it)->messageCB(msg);
        it = next;
    }
}

// Hooks are asked in the order they were added, and the first that wants the message suppressed
// ends the round; later hooks are not asked.
bool MouseHook::inputFieldWatchMessage(MSG* msg)
{
    if (msg == nullptr)
        return false;
    for (auto it = mlstHooks.begin(); it != mlstHooks.end();) {
        const auto next = std::next(it);
        if (static_cast<MouseHook*>(*it)->suppressTSRNProcessing(msg))
            return true;
        it = next;
    }
    return false;
}

void MouseHook::messageCB(const MSG* msg)
{
    using ScreenFn = void (MouseHook::*)(const CPoint&);
    using WorldFn = void (MouseHook::*)(const TsGePoint3d&);
    // The handlers are overloaded on the point type; the declared type of each member pointer
    // picks the matching overload in the assignments below.
    ScreenFn onScreen = nullptr;
    WorldFn onWorld = nullptr;
    switch (msg->message) {
    case WM_SETCURSOR: {
        const std::string name;
        // The string overload is asked only when the int overload returned 0; either one can claim
        // the cursor.
        if (onSetCursor(0) != 0 || onSetCursor(name.c_str()) != 0) {
            mCursor = 1;
            setCursor(name);
        }
        return;
    }
    case WM_KEYDOWN:
        onKeyDown(static_cast<int>(msg->wParam));
        return;
    case WM_CHAR:
        onChar(static_cast<char>(msg->wParam & 0xFF));
        return;
    case WM_COMMAND:
        onCommand(static_cast<unsigned int>(msg->lParam));
        return;
    case WM_MOUSEMOVE:
        onScreen = &MouseHook::onMouseMove;
        onWorld = &MouseHook::onMouseMove;
        break;
    case WM_LBUTTONDOWN:
        onScreen = &MouseHook::onLButtonDown;
        onWorld = &MouseHook::onLButtonDown;
        break;
    case WM_LBUTTONUP:
        onScreen = &MouseHook::onLButtonUp;
        onWorld = &MouseHook::onLButtonUp;
        break;
    case WM_RBUTTONDOWN:
        onScreen = &MouseHook::onRButtonDown;
        onWorld = &MouseHook::onRButtonDown;
        break;
    case WM_RBUTTONUP:
        onScreen = &MouseHook::onRButtonUp;
        onWorld = &MouseHook::onRButtonUp;
        break;
    default: // double clicks included
        return;
    }
    const CPoint screen(msg->pt.x, msg->pt.y);
    (this->*onScreen)(screen);
    // The screen handler may have destroyed this hook.
    if (std::find(mlstHooks.begin(), mlstHooks.end(), static_cast<void*>(this)) == mlstHooks.end())
        return;
    // When the view cannot be mapped, the world handler is skipped although the screen handler has
    // already run.
    TsGePoint3d world;
    if (CursorToWorld(screen, world))
        (this->*onWorld)(world);
}

bool MouseHook::CursorToWorld(const CPoint& screen, TsGePoint3d& world) const { return screenToWorld(screen, world); }

void MouseHook::setCursor(const std::string& name)
{
    // Only the cross-hair is offered, whatever the name.
    (void)name;
    SetCursor(LoadCursorA(nullptr, IDC_CROSS));
}

TsGeVector3d MouseHook::getViewDirection()
{
    // VIEWDIR points from the target to the viewer, in user coordinates. Converting both it and
    // the user origin as points and subtracting cancels the UCS offset: with the UCS origin at
    // (10,0,0) and VIEWDIR (0,0,1), the points become (10,0,1) and (10,0,0), giving (0,0,-1). The
    // plan-view default stays in place if the variable cannot be read.
    TsGePoint3d viewDir(0, 0, 1), toViewer, origin;
    readPointVar("VIEWDIR", viewDir);
    if (!convert(viewDir, 1, 0, toViewer) || !convert(TsGePoint3d(0, 0, 0), 1, 0, origin))
        return TsGeVector3d(0, 0, -1);
    TsGeVector3d d = origin - toViewer;
    if (d.isZeroLength())
        return TsGeVector3d(0, 0, -1);
    return d.normalize();
}

double MouseHook::getPickRadius()
{
    double box = 0, size = 0;
    TsGePoint3d screen;
    if (!readRealVar("PICKBOX", box) || !readRealVar("VIEWSIZE", size) || !readPointVar("SCREENSIZE", screen) ||
        !(screen.y > 0))
        return 0;
    // Pixels times units per pixel: a PICKBOX of 3 with a VIEWSIZE of 300 on 600 pixels gives 1.5
    // units.
    const double r = static_cast<int>(box) * size / screen.y;
    return std::isfinite(r) && r > 0 ? r : 0;
}

bool MouseHook::worldToScreen(const TsGePoint3d& world, CPoint& screen)
{
    View v;
    TsGePoint3d user;
    if (!currentView(v) || !convert(world, 0, 1, user))
        return false;
    // Screen y runs down and user y up, hence the opposite signs. With an 800 by 600 screen,
    // centre (0,0) and 0.5 units per pixel, user point (10,20) lands on pixel (420,260).
    const double x = v.width / 2 + (user.x - v.centre.x) / v.unitsPerPixel;
    const double y = v.height / 2 - (user.y - v.centre.y) / v.unitsPerPixel;
    // Far beyond any screen: no cursor reaches it.
    constexpr double kReach = 1e9;
    // The bound also keeps the rounding below within the range of a long.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kReach || std::fabs(y) > kReach) {
        tsutPrintf("\nThe point lies too far outside the view for the cursor.");
        return false;
    }
    screen = CPoint(std::lround(x), std::lround(y));
    return true;
}

bool MouseHook::screenToWorld(const CPoint& screen, TsGePoint3d& world)
{
    View v;
    if (!currentView(v))
        return false;
    // Inverse of worldToScreen, with z fixed at 0 to stay on the UCS plane: pixel (420,260) gives
    // (10,20,0) in the same view. Pixels are whole, so a round trip can be off by half a pixel on
    // each axis.
    const TsGePoint3d user(v.centre.x + (screen.x - v.width / 2) * v.unitsPerPixel,
                           v.centre.y + (v.height / 2 - screen.y) * v.unitsPerPixel, 0);
    return convert(user, 1, 0, world);
}

bool MouseHook::moveCursorTo(const TsGePoint3d& world)
{
    CPoint screen;
    if (!worldToScreen(world, screen))
        return false;
    MSG msg{};
    msg.message = WM_MOUSEMOVE;
    msg.pt.x = screen.x;
    msg.pt.y = screen.y;
    // Packs x into the low word and y into the high word, as a mouse message carries them;
    // messageCB itself reads only pt.
    msg.lParam = static_cast<LPARAM>((screen.x & 0xFFFF) | ((screen.y & 0xFFFF) << 16));
    tsrnDispatchWinMsg(msg);
    return true;
}
