// UCS (the user coordinate system, kept in UCSORG, UCSXDIR and UCSYDIR) and GRAPHLOG
// (the display log: the headless host's screen, printed and optionally drawn).
#include "src/HostCommon.h"

#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnOutput.h>

#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGeVector3d.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace HostCmd {
namespace {

// The systems UCS left behind, newest last, for "Previous".
std::vector<TsGeMatrix3d>& previousUcs()
{
    // The list is built on first use and lives on between commands. setUcs adds to it, the
    // Previous option takes from it and resetDisplayCommands empties it.
    static std::vector<TsGeMatrix3d> stack;
    return stack;
}

// Makes the UCS current (orthonormalised), remembering the one it replaces.
bool setUcs(const TsGeMatrix3d& ucs)
{
    // The current system is read before the change, since it can't be recovered afterwards. It
    // goes on the stack only once the new one is accepted, so a refused UCS leaves no entry
    // behind.
    const TsGeMatrix3d before = fwUCSToMatrix3d();
    if (fwAlignUCSToMatrix3d(ucs) != Tsrn::eOk) {
        fail("the UCS axes are not finite or not independent; the UCS is unchanged");
        return false;
    }
    std::vector<TsGeMatrix3d>& stack = previousUcs();
    stack.push_back(before);
    // The stack holds at most ten systems: an eleventh pushes out the oldest at the front.
    if (stack.size() > 10)
        stack.erase(stack.begin());
    return true;
}

// A point the UCS can stand on: finite and within the drawing's reach.
bool usable(const TsGePoint3d& p)
{
    // The finite test is needed beside the limit, because a NaN compares false with 1e10 and would
    // pass the limit alone.
    for (double v : {p.x, p.y, p.z})
        if (!std::isfinite(v) || std::fabs(v) > 1e10)
            return false;
    return true;
}

std::string pointText(const TsGePoint3d& p)
{
    // Six significant digits are for reading in a prompt only: 1234567 shows as 1.23457e+06. One
    // number takes at most 13 characters, so three with their commas fit the buffer easily.
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.6g,%.6g,%.6g", p.x, p.y, p.z);
    return buf;
}

void rotateUcs(char axis)
{
    const std::string prompt = std::string("Specify rotation angle about ") + axis + " axis <90>: ";
    double degrees = 90;
    const int rc = tsedGetReal(prompt.c_str(), &degrees);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return;
    // Enter means the 90 shown in the prompt, whatever the call left in the variable.
    if (rc == TSRT_NONE)
        degrees = 90;
    if (!std::isfinite(degrees) || std::fabs(degrees) > 1e6) {
        fail("the rotation angle must be a finite number of degrees; the UCS is unchanged");
        return;
    }
    TsGePoint3d o;
    TsGeVector3d x, y, z;
    fwUCSToMatrix3d().getCoordSystem(o, x, y, z);
    // The angle is typed in degrees, but cos and sin take radians: 90 becomes about 1.5708.
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    // Right-handed turns of the other two axes about the given one.
    TsGeVector3d& u = axis == 'X' ? y : axis == 'Y' ? z : x;
    // u and v refer to two of x, y and z, in the order in which a positive turn carries u towards
    // v: Y to Z about X, Z to X about Y, X to Y about Z. The third axis and the origin stay as
    // they are.
    TsGeVector3d& v = axis == 'X' ? z : axis == 'Y' ? x : y;
    // Both results are computed before either axis is written, because u and v are the axes
    // themselves. For Z and 90 degrees the new X is the old Y, and the new Y is the old X
    // reversed.
    const TsGeVector3d nu = u * c + v * s, nv = v * c - u * s;
    // Turns by whole right angles give exact axes, not 6e-17 beside a zero.
    auto clean = [](TsGeVector3d w) {
        for (double* c : {&w.x, &w.y, &w.z})
            if (std::fabs(*c) < 1e-14)
                *c = 0;
        return w;
    };
    u = clean(nu);
    v = clean(nv);
    TsGeMatrix3d ucs;
    ucs.setCoordSystem(o, x, y, z);
    setUcs(ucs);
}

void threePointUcs()
{
    TsGePoint3d o0;
    TsGeVector3d x0, y0, z0;
    fwUCSToMatrix3d().getCoordSystem(o0, x0, y0, z0);
    // o starts as the current origin and px and py as points one axis vector away from o. Enter
    // (TSRT_NONE) is accepted at each prompt without a further assignment, so these are the
    // defaults. They are built from the new o, so Enter at both later prompts keeps the axis
    // directions.
    TsGePoint3d o = o0;
    int rc = getPoint(("Specify new origin point <" + pointText(o0) + ">: ").c_str(), o);
    if (rc != TSRT_NORM && rc != TSRT_NONE)
        return;
    TsGePoint3d px = o + x0;
    rc = getPoint(("Specify point on positive portion of X-axis <" + pointText(px) + ">: ").c_str(), px, &o);
    if (rc != TSRT_NORM && rc != TSRT_NONE)
        return;
    TsGePoint3d py = o + y0;
    rc =
        getPoint(("Specify point on positive-Y portion of the UCS XY plane <" + pointText(py) + ">: ").c_str(), py, &o);
    if (rc != TSRT_NORM && rc != TSRT_NONE)
        return;
    // The points are tested before the subtraction and the cross product, so that these work on
    // finite numbers of bounded size.
    if (!usable(o) || !usable(px) || !usable(py)) {
        fail("a point is not finite or lies beyond 1e10; the UCS is unchanged");
        return;
    }
    const TsGeVector3d x = px - o, y = py - o;
    const double lx = x.length(), ly = y.length();
    // The cross product's length is lx * ly times the sine of the angle between the axes. The test
    // is therefore on the angle (a sine up to 1e-9 is refused) and doesn't depend on how far apart
    // the points are. The length tests before it catch a point picked on the origin.
    if (lx < 1e-10 || ly < 1e-10 || x.crossProduct(y).length() <= 1e-9 * lx * ly) {
        fail("the three points lie on a line; the UCS is unchanged");
        return;
    }
    TsGeMatrix3d ucs;
    // The third point only fixes the side of the XY plane: y need not be square to x here, as
    // setUcs makes the axes orthonormal.
    ucs.setCoordSystem(o, x, y, x.crossProduct(y));
    setUcs(ucs);
}

void cmdUcs()
{
    std::string option;
    if (!askOption("World Origin X Y Z 3point Previous",
                   "Enter an option [World/Origin/X/Y/Z/3point/Previous] <World>: ", "WORLD", option))
        return;
    if (option == "WORLD") {
        setUcs(TsGeMatrix3d());
    } else if (option == "ORIGIN") {
        TsGePoint3d o;
        TsGeVector3d x, y, z;
        fwUCSToMatrix3d().getCoordSystem(o, x, y, z);
        TsGePoint3d at;
        const int rc = getPoint("Specify new origin point <0,0,0>: ", at);
        if (rc == TSRT_NONE)
            at = TsGePoint3d();
        else if (rc != TSRT_NORM)
            return;
        if (!usable(at)) {
            fail("the origin is not finite or lies beyond 1e10; the UCS is unchanged");
            return;
        }
        TsGeMatrix3d ucs;
        // Only the origin changes; the three axes are those of the current UCS.
        ucs.setCoordSystem(at, x, y, z);
        setUcs(ucs);
    } else if (option == "X" || option == "Y" || option == "Z") {
        rotateUcs(option[0]);
    } else if (option == "3POINT") {
        threePointUcs();
    } else if (option == "PREVIOUS") {
        std::vector<TsGeMatrix3d>& stack = previousUcs();
        if (stack.empty()) {
            fail("there is no previous UCS");
            return;
        }
        // The entry is copied before the pop destroys it. The way back doesn't go through setUcs,
        // which would push the system being left and make Previous swap between two systems. From
        // World, setting A and then B stacks World and A; Previous then gives A, and a second one
        // World.
        const TsGeMatrix3d back = stack.back();
        stack.pop_back();
        fwAlignUCSToMatrix3d(back);
    }
}

void cmdGraphLog()
{
    TsEdDisplay& display = TsEdDisplay::instance();
    std::string option;
    if (!askOption("On Off Svg", "Enter an option [On/Off/Svg]: ", "", option))
        return;
    // The default is empty, so plain Enter reports the state and changes nothing.
    if (option.empty()) {
        TsRnOutput::instance().write(std::string("GRAPHLOG is ") + (display.logOn() ? "on" : "off") + "\n");
    } else if (option == "ON") {
        display.setLogOn(true);
    } else if (option == "OFF") {
        display.setLogOn(false);
    } else if (option == "SVG") {
        char buf[4096];
        const int rc = tsedGetStringB(1, "Enter picture file name: ", buf, sizeof buf);
        if (rc != TSRT_NORM)
            return;
        const std::string file = buf;
        std::error_code ec;
        // The error_code form reports trouble without throwing. A file that doesn't exist yet
        // passes both tests below and is left to writePicture.
        const fs::file_status st = fs::status(file, ec);
        if (fs::is_directory(st)) {
            fail(file + " is a folder; GRAPHLOG is unchanged");
            return;
        }
        if (fs::exists(st) && !fs::is_regular_file(st)) {
            fail(file + " is a device or a special file; GRAPHLOG is unchanged");
            return;
        }
        // The picture is written at once, so a path that cannot take it is refused now.
        std::string why;
        if (!display.writePicture(file, why)) {
            fail("cannot write " + file + ": " + why + "; GRAPHLOG is unchanged");
            return;
        }
        // The log and its picture file change only after the first picture was written, which
        // keeps the "unchanged" in the messages above true.
        display.setLogOn(true);
        display.setPictureFile(file);
    }
}

} // namespace

// Drops the remembered systems only; the current UCS stays as it is.
void resetDisplayCommands() { previousUcs().clear(); }

void registerDisplayCommands()
{
    // Neither command edits the drawing's entities, hence kNoUndoMarker for both.
    tsedRegCmds()->addCommand(TSRN_HOST_COMMAND_GROUP, "UCS", "UCS", TsRx::kNoUndoMarker, cmdUcs);
    tsedRegCmds()->addCommand(TSRN_HOST_COMMAND_GROUP, "GRAPHLOG", "GRAPHLOG", TsRx::kNoUndoMarker, cmdGraphLog);
}

} // namespace HostCmd
