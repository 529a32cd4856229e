/*
 * Runs the command-line dialogue that makes a spline path and that edits one as a table of points.
 * Both ways of making a path, typed fit points and a picked host spline, fill a
 * TsFwSplinePath3dTraits and hand it to makeSplinePath, which checks it, makes the feature and
 * ends the command. The table edit reads an existing path into such traits, changes them through
 * the table they give, and writes them back only after Enter. The helpers that refuse, cancel or
 * finish also end the command, so their callers return straight after them.
 */
#include "fwui_kvpath3d_spline.h"

#include "fwui_input.h"

#include "app/FwCommandBracket.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/path3d/TsFwSplinePath3dTraits.h"
#include "feature/path3d/pointgraph/TsFwFeatPntCell.h"
#include "feature/path3d/pointgraph/TsFwPointTable.h"
#include "feature/path3d/pointgraph/TsFwPolyLineDAGAsTable.h"
#include "feature/path3d/pointgraph/TsFwSplineDAG.h"
#include "feature/path3d/pointgraph/TsFwSplineDAGAsTable.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"

#include <tsdb/TdsName.h>
#include <tsdb/entities/TsDbSpline.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

namespace {
constexpr const char* kCommand = "KVPATH3D";
// A typed spline takes at most this many points; a refit at most this many samples.
constexpr int kMaxSplinePoints = 10000;
// Bounds the length of the vector, not each number: 800000,800000,0 is refused because its length
// is about 1131371.
constexpr double kMaxTangent = 1e6;

void fail(const std::string& why) { fwui::endRefused(kCommand, why); }

// The path made from the input, the command ended.
void makeSplinePath(const TsFwSplinePath3dTraits& t)
{
    // Tested first, so the crossing test below only meets a graph whose definition has passed.
    if (t.isValidDefinition() != Fw::eOk)
        return fail("the points make no spline path");
    // A crossing spline would fail the model's update, which undoes the command.
    if (t.graph()->isSelfIntersecting())
        return fail("the spline crosses itself");
    DbRef<TsFwPath3dFeat> made;
    if (const Fw::Status st = TsFwPath3dFeat::make(t, made); st != Fw::eOk)
        return fail("the spline path could not be made (status " + std::to_string(st) + ")");
    fwpath3d::endUpdated("Spline path made.");
}

// A tangent typed as x,y,z; Enter for none (zero). False on cancel.
bool askTangent(const char* prompt, TsGeVector3d& out)
{
    out = TsGeVector3d();
    for (;;) {
        char text[256] = {};
        const int rc = tsedGetString(0, prompt, text);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return false;
        if (rc == TSRT_NONE || text[0] == '\0')
            return true;
        double v[3] = {0, 0, 0};
        char tail = 0;
        // The trailing %c catches text after the third number: 1,0,0 gives n = 3, 1,0,0x gives 4
        // and 1,0 gives 2, and only 3 is accepted.
        const int n = std::sscanf(text, "%lf,%lf,%lf%c", &v[0], &v[1], &v[2], &tail);
        const TsGeVector3d d(v[0], v[1], v[2]);
        // The finite tests are needed because %lf also reads inf and nan. The lower bound refuses
        // a typed 0,0,0, so Enter is the one way to say that there is no tangent.
        if (n == 3 && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) &&
            d.length() <= kMaxTangent && d.length() > 1e-6) {
            out = d;
            return true;
        }
        tsutPrintf("\nA tangent is x,y,z: numbers, not all 0, of a length up to %g.", kMaxTangent);
    }
}

// KVPATH3D Spline Fit: points typed until Enter (C closes), then optional end tangents.
void makeFitSpline(const DbRef<TsFwPart>& part)
{
    std::vector<TsGePoint3d> points;
    bool closed = false;
    for (;;) {
        TsGePoint3d p;
        const char* prompt = points.empty()         ? "\nFirst fit point: "
                             : points.size() < 3 ? "\nNext fit point <done>: "
                                                 : "\nNext fit point [Close] <done>: ";
        // Close is offered from the third point on. Curves is left at its default of not offered,
        // so its code 3 has no branch below.
        const int got = fwpath3d::askPolylinePoint(prompt, points.size() >= 3, p);
        if (got < 0)
            return fwui::endCancelled(kCommand);
        if (got == 0)
            break;
        if (got == 2) {
            closed = true;
            break;
        }
        // Compared with the previous point only; coming back to an older point is allowed here.
        if (!points.empty() && p.distanceTo(points.back()) <= 1e-6) {
            tsutPrintf("\nThat point is the point before it: give another.");
            continue;
        }
        // Tested before the point is added: the 10000th is still taken, and one more ends the
        // command with the typed points dropped.
        if (static_cast<int>(points.size()) >= kMaxSplinePoints)
            return fail("a spline path takes at most " + std::to_string(kMaxSplinePoints) + " points");
        points.push_back(p);
    }
    if (points.size() < 2)
        return fail("a spline path needs two fit points or more");
    // The closed flag already joins the last point to the first, so a last point typed on the
    // first would double it. For example 0,0,0 then 5,0,0 then 5,5,0 then 0,0,0 and C leaves three
    // points. Close needs three points, so at least two remain.
    if (closed && points.back().distanceTo(points.front()) <= 1e-6)
        points.pop_back();
    TsGeVector3d start, end;
    // A closed spline has no end of its own, so its end tangent is not asked and stays as
    // constructed.
    if (!askTangent("\nStart tangent <none>: ", start) || (!closed && !askTangent("\nEnd tangent <none>: ", end)))
        return fwui::endCancelled(kCommand);
    // The points were typed in the space the active instance sits in, while the path belongs to
    // the part, hence the inverse of the instance's transform. The tangents go through it too, or
    // they would keep directions of the outer space.
    const TsGeMatrix3d toPart = fwpath3d::activeInstance().cachedTransform().inverse();
    for (TsGePoint3d& p : points)
        p.transformBy(toPart);
    start.transformBy(toPart);
    end.transformBy(toPart);
    TsFwSplinePath3dTraits t(DbRef__TsFwPart(part.id()), 0);
    if (t.setFitPoints(points, closed, start, end) != Fw::eOk)
        return fail("no spline fits the points");
    makeSplinePath(t);
}

// KVPATH3D Spline Convert: a host spline picked; its fit points, or its control points
// when it has none.
void convertHostSpline(const DbRef<TsFwPart>& part)
{
    tds_name ent = {0, 0};
    double pt[3] = {0, 0, 0};
    TsDbObjectId id;
    for (;;) {
        // A pick of the wrong kind of object is asked again, but an answer that is neither a pick
        // nor a cancel ends the command.
        const int rc = tsedEntSel("\nSelect a spline: ", ent, pt);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return fwui::endCancelled(kCommand);
        if (rc != TSRT_NORM)
            return fail("no spline picked");
        if (tsdbGetObjectId(id, ent) == Tsrn::eOk && !id.isNull()) {
            // Opening the object as a TsDbSpline is the type test. The reference lives only in
            // this block, so it is gone before setSpline gets the id.
            DbRef<TsDbSpline> s(id, TsDb::kForRead);
            if (s.isOpen())
                break;
        }
        tsutPrintf("\nThat is not a spline.");
    }
    const std::string reverse = fwui::askKeyword("\nReverse its direction? [Yes/No] <No>: ", "Yes No", "No");
    if (reverse.empty())
        return fwui::endCancelled(kCommand);
    TsFwSplinePath3dTraits t(DbRef__TsFwPart(part.id()), 0);
    if (t.setSpline(id, strcasecmp(reverse.c_str(), "Yes") == 0) != Fw::eOk)
        return fail("the spline has no usable fit points or control points");
    makeSplinePath(t);
}

constexpr const char* kSplineHeader = "Row  Kind  Ref  X  Y  Z  Tangent  TX  TY  TZ  Magnitude/Weight";

void showTable(const TsFwDGraphAsTable& table)
{
    fwpath3d::printTable(table, kSplineHeader, TsFwSplineDAGAsTable::kColumns);
}

// One line of the table's prompt that is a keyword: Insert n, Remove n, Close, Open,
// Control, Fit [n], Tolerance t. Answers whether the line was one (told says what
// happened; changed whether it changed the table).
bool tableKeyword(TsFwSplinePath3dTraits& t, TsFwDGraphAsTable* table, const std::string& line, bool& changed)
{
    char word[64] = {}, arg[64] = {};
    const int n = std::sscanf(line.c_str(), "%63s %63s", word, arg);
    if (n < 1)
        return false;
    auto is = [&](const char* k) { return strcasecmp(word, k) == 0; };
    int row = 0;
    // True only when a second word was typed and reads as a whole number; Insert and Remove have
    // no default row.
    const bool hasRow = n == 2 && FwPointCells::parseInt(arg, row);
    Fw::Status st = Fw::eOk;
    // Typed rows count from 1, the table's from 0. One past the end is allowed: with 5 rows,
    // Insert 6 calls insertRowBefore(5) and so adds after the last row.
    if (is("Insert") || is("I")) {
        if (!hasRow || row < 1 || row > table->getNumRows() + 1)
            st = Fw::eGenericError;
        else
            st = table->insertRowBefore(row - 1);
    } else if (is("Remove") || is("R")) {
        if (!hasRow || row < 1 || row > table->getNumRows())
            st = Fw::eGenericError;
        else
            st = table->removeRowAt(row - 1);
    } else if (is("Close")) {
        st = t.setIsClosed(true);
    } else if (is("Open")) {
        st = t.setIsClosed(false);
    } else if (is("Control")) {
        st = t.convertToControlPts();
    } else if (is("Fit")) {
        int count = 20;
        if (n == 2 && (!FwPointCells::parseInt(arg, count) || count < 2 || count > kMaxSplinePoints))
            st = Fw::eGenericError;
        else
            st = t.convertToFitPtsUsingNumberPts(count);
    } else if (is("Tolerance")) {
        char* end = nullptr;
        const double tol = n == 2 ? std::strtod(arg, &end) : 0.0;
        // end == arg means no number was read, and a character left at end means trailing text, so
        // 0.5mm is refused.
        if (n != 2 || end == arg || *end != '\0' || !std::isfinite(tol) || tol <= 1e-9 || tol > 1e6)
            st = Fw::eGenericError;
        else
            st = t.convertToFitPtsUsingTolerance(tol);
    } else {
        return false;
    }
    if (st != Fw::eOk) {
        tsutPrintf("\n%s is refused; nothing changed.", word);
    } else {
        // Set on success and never cleared, so a later refused keyword does not hide an earlier
        // change.
        changed = true;
        showTable(*table);
    }
    // True for a refused keyword too, so the caller does not go on to read the line as a cell.
    return true;
}
} // namespace

void fwpath3d::makeSpline(const DbRef<TsFwPart>& part)
{
    const std::string how = fwui::askKeyword("\nSpline [Fit/Convert] <Fit>: ", "Fit Convert", "Fit");
    if (how.empty())
        return fwui::endCancelled(kCommand);
    if (strcasecmp(how.c_str(), "Convert") == 0)
        return convertHostSpline(part);
    makeFitSpline(part);
}

// Works on a copy: the path is read and closed again before the first prompt, and is opened for
// writing only after the loop. A cancel at any prompt therefore drops the edits and leaves the
// path untouched.
void fwpath3d::editSplineTable(const DbRef<TsFwPart>& part, const TsDbObjectId& id)
{
    TsFwSplinePath3dTraits t(DbRef__TsFwPart(part.id()), 0);
    {
        DbRef<TsFwPath3dFeat> path(id, TsDb::kForRead);
        if (!path.isOpen() || path->getTraits(t, 0) != Fw::eOk)
            return fail("the path's points cannot be read");
    }
    // The table works on the data of t: changes made to t by a keyword show in it, and its cell
    // changes are what applyTraits writes later. It is not deleted here.
    TsFwDGraphAsTable* table = nullptr;
    if (t.getTable(table) != Fw::eOk)
        return fail("the path's point table cannot be made");
    showTable(*table);
    bool edited = false;
    for (;;) {
        char text[256] = {};
        const int rc = tsedGetString(1, "\nRow, column and value, or [Insert/Remove/Close/Open/Control/Fit/Tolerance] <done>: ",
                                     text);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return fwui::endCancelled(kCommand);
        if (rc == TSRT_NONE || text[0] == '\0')
            break;
        if (tableKeyword(t, table, text, edited))
            continue;
        char rowText[64] = {}, columnText[64] = {};
        int used = 0;
        int row = 0, column = 0;
        // %n stores how far the scan got and is not counted in the result. For "2 4 5" used is 4,
        // so text + used is "5"; a line without a value leaves text[used] at the terminator and is
        // refused.
        if (std::sscanf(text, "%63s %63s %n", rowText, columnText, &used) != 2 || text[used] == '\0' ||
            !FwPointCells::parseInt(rowText, row) || !FwPointCells::parseInt(columnText, column)) {
            tsutPrintf("\nGive a row, a column and a value, as in: 2 4 5.");
            continue;
        }
        if (row < 1 || row > table->getNumRows()) {
            tsutPrintf("\nThere is no row %s: rows run from 1 to %d.", rowText, table->getNumRows());
            continue;
        }
        if (column < 1 || column > TsFwSplineDAGAsTable::kColumns) {
            tsutPrintf("\nThere is no column %s: columns run from 1 to %d.", columnText, TsFwSplineDAGAsTable::kColumns);
            continue;
        }
        TsFwFeatPntCell cell;
        // The row is shifted to count from 0, the column is passed as typed. A cancel inside
        // tableCell cancels the whole command, earlier edits included.
        if (!fwpath3d::tableCell(*table, row - 1, column, text + used, cell))
            return fwui::endCancelled(kCommand);
        if (const Fw::Status st = table->setCellAt(row - 1, column, cell); st != Fw::eOk) {
            fwpath3d::tellCellRefused(st, row - 1);
            continue;
        }
        edited = true;
        showTable(*table);
    }
    // Only looked at: the path and the model stay as they are.
    if (!edited) {
        tsutPrintf("\nNo cell changed; the path is as it was.");
        return FwCommandBracket::end();
    }
    // Checked once after the loop, so the table may pass through states that make no path while it
    // is edited.
    if (t.isValidDefinition() != Fw::eOk)
        return fail("the points make no spline path");
    // Starts as an error, so a path that does not open for writing is reported as a failure.
    Fw::Status st = Fw::eGenericError;
    {
        // The block closes the path before endUpdated updates the model.
        DbRef<TsFwPath3dFeat> path(id, TsDb::kForWrite);
        if (path.isOpen())
            st = path->applyTraits(t);
    }
    if (st != Fw::eOk)
        return fail("the path does not take the new points (status " + std::to_string(st) + ")");
    endUpdated("Path changed.");
}
