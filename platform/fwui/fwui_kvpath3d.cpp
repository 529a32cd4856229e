/*
 * Runs the KVPATH3D command, which makes helix, edge and polyline paths in the active part,
 * changes existing ones, and hands splines to the functions of the spline header. Picks and typed
 * answers fill a traits object, the traits are checked, and then TsFwPath3dFeat::make builds a new
 * path from them or applyTraits gives them to an existing one. Until that last step the questions
 * change the traits and not the path. Once cmdKvPath3d has a part, a branch must end the command
 * once: with endUpdated, endCancelled, endRefused, or a plain FwCommandBracket::end when a table
 * was only looked at.
 */
#include "fwui_kvpath3d.h"
#include "fwui_kvpath3d_spline.h"
#include "fwui_input.h"
#include "fwui_kvwork.h"

#include "app/FwCommandBracket.h"
#include "app/FwCommandHandlers.h"
#include "app/TsFwAppl.h"
#include "feature/path3d/TsFwHelixPath3dTraits.h"
#include "feature/path3d/TsFwPartEdgePath3dTraits.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/path3d/TsFwPolyLinePath3dTraits.h"
#include "feature/path3d/pointgraph/TsFwFeatPntCell.h"
#include "feature/path3d/pointgraph/TsFwPointTable.h"
#include "feature/path3d/pointgraph/TsFwPolyLineDAG.h"
#include "feature/path3d/pointgraph/TsFwPolyLineDAGAsTable.h"
#include "feature/work/FwDatumPick.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "select/FwTopologyPick.h"
#include "select/FwWorkFeaturePick.h"

#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsdb/TdsName.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <strings.h>

namespace {
constexpr const char* kCommand = "KVPATH3D";
// The names after Row follow the table's column numbers from 1, so X is column 3 and Radius is
// column 9; the user counts along this line to name a cell.
constexpr const char* kPolylineHeader = "Row  Kind  Ref  X  Y  Z  Length  Azimuth  Elevation  Radius";
using H = TsFwHelixPath3dTraits;

// Limits of the helix's values at the prompts (the feature itself takes any
// expression; a typed number is held to these).
constexpr double kMinLength = 0.0001;
constexpr double kMaxLength = 1e6;
constexpr double kMaxRevolutions = 1e5;
// Used with both signs, so a typed taper lies from -89 to 89 degrees.
constexpr double kMaxTaper = 89;
// Also used with both signs: up to one full turn either way.
constexpr double kMaxStartAngle = 360;
// More picked edges than this are refused rather than collected.
constexpr int kMaxEdges = 10000;
// A typed polyline takes at most this many points; its coordinates stay within
// kMaxLength of the origin.
constexpr int kMaxPolylinePoints = 10000;

bool yes(const std::string& answer) { return strcasecmp(answer.c_str(), "Yes") == 0; }

std::string numberText(double v)
{
    char text[64];
    // Ten significant digits without trailing zeros: 12.5 gives "12.5" and a third gives
    // "0.3333333333".
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// Trims the blanks "%11.4f" puts before a derived value, for a prompt's default.
std::string shown(const TsMeDBString& text)
{
    const std::string& s = text.str();
    const auto first = s.find_first_not_of(' ');
    // A text of blanks alone is returned unchanged, since substr would throw when given npos as
    // its start.
    return first == std::string::npos ? s : s.substr(first);
}

// A value typed within [lo, hi]; Enter keeps the text given. False on cancel.
bool askValue(const char* label, double lo, double hi, const char* unit, TsMeDBString& text)
{
    const std::string prompt = std::string("\n") + label + " <" + shown(text) + ">: ";
    double v = 0;
    // The quiet NaN is the default for Enter, a value no typed number within the range can equal.
    // It lets the code below tell "keep the text" from a new number, so a text that holds an
    // expression is not flattened into its value by pressing Enter.
    if (!fwui::askNumber(prompt.c_str(), lo, hi, 1.0, unit, std::numeric_limits<double>::quiet_NaN(), v))
        return false;
    if (!std::isnan(v))
        text = numberText(v).c_str();
    return true;
}

} // namespace

TsFwPartInstance fwpath3d::activeInstance()
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
    // When the application object cannot be opened, the caller gets a default instance; pickedEdge
    // tests for that with isValid before it searches.
    if (appl.open(TsDb::kForRead) != Tsrn::eOk)
        return TsFwPartInstance();
    return appl->activePartInst();
}

// The end of a command that made or changed a path: the model is updated (a path
// that cannot be computed is undone with the command).
void fwpath3d::endUpdated(const char* told)
{
    // A failed update has already undone the command, so this path only tells the user and returns
    // without reaching FwCommandBracket::end.
    if (!updateAllOrUndoCommand())
        return fwui::tellRefused(kCommand, "the path could not be computed; nothing is changed");
    tsutPrintf("\n%s", told);
    FwCommandBracket::end();
}

namespace {
using fwpath3d::activeInstance;
using fwpath3d::askPolylinePoint;
using fwpath3d::endUpdated;

// The helix's definition and values, asked with the traits' texts as defaults.
// False on cancel.
bool askHelixValues(H& t, bool editing)
{
    // The order must match the values of HelixDefinitionType: the stored type indexes this array
    // for the default, and the index of the chosen word is cast back to the type below.
    static const char* const names[] = {"Pitchrev", "Revheight", "Pitchheight", "Spiral"};
    // A type at or past kNoDefinition would index beyond the four names, so it starts from the
    // pitch and revolutions definition instead.
    const int was = t.helixDefinitionType() < H::kNoDefinition ? t.helixDefinitionType() : H::kPitchRevolutions;
    // When a helix is edited all three values are shown first, because the questions below ask for
    // two of them at most.
    if (editing) {
        TsMeDBString p, r, h;
        t.getPitch(p), t.getRevolutions(r), t.getHeight(h);
        tsutPrintf("\nPitch %s, revolutions %s, height %s.", p.c_str(), r.c_str(), h.c_str());
    }
    const std::string prompt =
        std::string("\nDefinition [Pitchrev/Revheight/Pitchheight/Spiral] <") + names[was] + ">: ";
    const std::string d = fwui::askKeyword(prompt.c_str(), "Pitchrev Revheight Pitchheight Spiral", names[was]);
    // An empty answer means cancel; Enter gives the default word instead.
    if (d.empty())
        return false;
    int def = H::kPitchRevolutions;
    for (int i = 0; i < 4; ++i)
        if (strcasecmp(d.c_str(), names[i]) == 0)
            def = i;
    t.setHelixDefinitionType(static_cast<H::HelixDefinitionType>(def));
    TsMeDBString pitch, revolutions, height;
    t.getPitch(pitch), t.getRevolutions(revolutions), t.getHeight(height);
    // Pitchrev and Spiral ask for pitch and revolutions, Revheight for revolutions and height,
    // Pitchheight for pitch and height. The value that is not asked is written back below with the
    // text read from the traits.
    const bool askPitch = def != H::kRevolutionsHeight;
    const bool askRevolutions = def != H::kPitchHeight;
    const bool askHeight = def == H::kRevolutionsHeight || def == H::kPitchHeight;
    // A cancel from here on can leave the traits partly filled. Both callers then end the command
    // without using them, so a path being edited keeps its old input.
    if (askPitch && !askValue("Pitch", kMinLength, kMaxLength, "", pitch))
        return false;
    if (askRevolutions && !askValue("Revolutions", kMinLength, kMaxRevolutions, "", revolutions))
        return false;
    if (askHeight && !askValue("Height", kMinLength, kMaxLength, "", height))
        return false;
    t.setPitch(pitch), t.setRevolutions(revolutions), t.setHeight(height);

    TsMeDBString major, minor, taper, start;
    t.getHelixMajorDiam(major), t.getHelixMinorDiam(minor), t.getTaperAngle(taper), t.getStartAngle(start);
    if (!askValue("Diameter", kMinLength, kMaxLength, "", major))
        return false;
    t.setHelixMajorDiam(major);
    const bool two = t.helixShapeType() == H::kTwoDiameters;
    const std::string shape = fwui::askKeyword(
        two ? "\nSecond diameter [Yes/No] <Yes>: " : "\nSecond diameter [Yes/No] <No>: ", "Yes No", two ? "Yes" : "No");
    if (shape.empty())
        return false;
    if (yes(shape)) {
        // When the helix had one diameter, the second question starts from the first one just
        // given: after typing 20 the prompt shows <20>. A helix that had two keeps its own second
        // diameter as the default.
        if (!two)
            minor = major;
        if (!askValue("Second diameter", kMinLength, kMaxLength, "", minor))
            return false;
        t.setHelixMinorDiam(minor);
        t.setHelixShapeType(H::kTwoDiameters);
    } else {
        // The stored second diameter is left alone here; the shape type alone says that one
        // diameter counts.
        t.setHelixShapeType(H::kOneDiameter);
    }
    // A spiral is not asked for a taper; the taper text read above is written back unchanged.
    if (def != H::kSpiral && !askValue("Taper angle", -kMaxTaper, kMaxTaper, " degrees", taper))
        return false;
    if (!askValue("Start angle", -kMaxStartAngle, kMaxStartAngle, " degrees", start))
        return false;
    t.setTaperAngle(taper), t.setStartAngle(start);
    const std::string cw =
        fwui::askKeyword(t.isClockWise() ? "\nClockwise [Yes/No] <Yes>: " : "\nClockwise [Yes/No] <No>: ", "Yes No",
                         t.isClockWise() ? "Yes" : "No");
    if (cw.empty())
        return false;
    t.setClockWise(yes(cw) ? 1 : 0);
    const std::string flip =
        fwui::askKeyword(t.isFlipNormal() ? "\nFlip [Yes/No] <Yes>: " : "\nFlip [Yes/No] <No>: ", "Yes No",
                         t.isFlipNormal() ? "Yes" : "No");
    if (flip.empty())
        return false;
    t.setFlipNormal(yes(flip) ? 1 : 0);
    return true;
}

// Why the helix's values make no helix; empty when they do.
std::string helixRefusal(H& t)
{
    // The values are evaluated first, so texts that give no positive numbers get their own message
    // before the shape as a whole is judged.
    if (t.calcHelixDefinitionValues() != Fw::eOk)
        return "the helix's values do not evaluate to positive numbers";
    if (!t.isValidDefinition())
        return "the diameter would reach 0 before the end of the helix";
    return "";
}

// A sketch plane across the axis through the start point, its x direction from
// the axis towards the point (the drawing's x, or y, projected when the point
// lies on the axis).
TsDbObjectId startPlane(const DbRef<TsFwPart>& part, const straight& axis, const TsGePoint3d& at)
{
    const position p(at.x, at.y, at.z);
    const unit_vector z = axis.direction;
    // Takes the part along the axis out of the vector from the axis to the point; % is the dot
    // product. For the z axis through the origin and the point (3,4,7) the dot product is 7, which
    // leaves (3,4,0) and, once normalised, (0.6,0.8,0).
    vector x = (p - axis.root_point) - ((p - axis.root_point) % z) * z;
    // A point on the axis leaves no direction to normalise, so the x direction (1,0,0) is
    // projected instead. If the axis itself runs along x, that projection vanishes too and y is
    // used; an axis cannot be parallel to both, so one of them leaves a usable vector.
    if (x.len() <= resabs) {
        const vector dx(1, 0, 0);
        x = dx - (dx % z) * z;
        if (x.len() <= resabs)
            x = vector(0, 1, 0) - (vector(0, 1, 0) % z) * z;
    }
    const vector xu = normalise(x);
    // Between two vectors * is the cross product. The order z, then x, gives a right-handed
    // system: (0,0,1) and (0.6,0.8,0) give (-0.8,0.6,0).
    const vector y = z * xu;
    TsGeMatrix3d m;
    m.setCoordSystem(at, TsGeVector3d(xu.x(), xu.y(), xu.z()), TsGeVector3d(y.x(), y.y(), y.z()),
                     TsGeVector3d(z.x(), z.y(), z.z()));
    auto* plane = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part.id()), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
    if (plane->setTransform(m) != Tsrn::eOk) {
        // The plane is not in the drawing yet, so it still belongs to this function and must be
        // deleted here. A null id tells the caller that no plane was made.
        delete plane;
        return TsDbObjectId();
    }
    return fwui::addToDrawing(plane);
}

// KVPATH3D Helix: a work axis or a cylindrical face, a start point, the values.
void makeHelix(const DbRef<TsFwPart>& part)
{
    // endRefused ends the command, so each use below is written as "return fail(...)" to leave the
    // function at once.
    auto fail = [](const std::string& why) { fwui::endRefused(kCommand, why); };
    TsFwPickList picks;
    const int rc = readEntityOrModelPick("\nSelect a work axis or a cylindrical face of the active part: ", picks);
    if (rc == TSRT_CANCEL)
        return fwui::endCancelled(kCommand);
    if (rc != TSRT_NORM)
        return fail("no work axis or face picked");
    TsDbObjectId axisId;
    DbRef__TsFwFeature feature;
    TsFwPartInstance instance;
    FACE* face = nullptr;
    // A work axis is tried before a face. Both branches leave just axisId behind, so the rest of
    // the function need not know which was picked.
    if (getDatumAxisFromPick(picks, feature, instance, 1) == Fw::eOk && !feature.isNull()) {
        // The pick can reach into another part of the drawing, whose axis must not become the
        // input of a path in this one.
        if (instance.part().id() != part.id())
            return fail("the work axis is not one of the active part");
        axisId = feature.id();
    } else if (getFaceFromPick(picks, face, instance, 255, 1, 1, 0, 0) == Fw::eOk && face != nullptr) {
        if (instance.part().id() != part.id())
            return fail("the face is not a face of the active part");
        std::string why;
        // For a face, faceAxis supplies an axis that takes the place of a picked one; when it
        // gives none, why holds the reason shown to the user.
        axisId = fwui::faceAxis(part, face, false, why);
        if (axisId.isNull())
            return fail(why);
    } else {
        return fail("no work axis or cylindrical face of the active part picked");
    }
    straight line;
    {
        // The inner block closes the axis as soon as its line has been copied, so it is not held
        // open while the user answers the prompts.
        DbRef<TsFwDatumAxis> axis(axisId, TsDb::kForRead);
        if (!axis.isOpen() || !axis->getAxis(line))
            return fail("the work axis has no line");
    }
    TsGePoint3d at;
    if (!fwui::askPoint("\nStart point: ", nullptr, at))
        return fwui::endCancelled(kCommand);
    const position p(at.x, at.y, at.z);
    // The shortest vector from the axis to the start point; its length is the radius at which a
    // helix passes through that point.
    const vector off = (p - line.root_point) - ((p - line.root_point) % line.direction) * line.direction;
    H t(DbRef__TsFwPart(part.id()), 0);
    t.setPathType(TsFwPath3dTraits::kHelix);
    t.setHelixShapeType(H::kOneDiameter);
    t.setHelixDefinitionType(H::kPitchRevolutions);
    // Offers the diameter that brings the helix through the start point: a point 5 off the axis
    // gives 10. A point on the axis would give 0, which the prompt's lower limit excludes, so 1 is
    // offered there.
    t.setHelixMajorDiam(numberText(off.len() > resabs ? 2 * off.len() : 1.0).c_str());
    if (!askHelixValues(t, false))
        return fwui::endCancelled(kCommand);
    if (const std::string why = helixRefusal(t); !why.empty())
        return fail(why);
    // The plane is added to the drawing only after the values have been accepted, so a helix
    // refused for its values leaves no plane to take back.
    const TsDbObjectId planeId = startPlane(part, line, at);
    if (planeId.isNull())
        return fail("no sketch plane can be made at the start point");
    t.setAxis(DbRef<TsFwDatumAxis>(axisId));
    t.setSketchPlane(DbRef<TsFwDatumOrientedPlane>(planeId));
    DbRef<TsFwPath3dFeat> made;
    if (const Fw::Status st = TsFwPath3dFeat::make(t, made); st != Fw::eOk)
        return fail("the helix could not be made (status " + std::to_string(st) + ")");
    endUpdated("Helix path made.");
}

// An edge of the active part's body from a pick (a point over it names it); null
// when the pick gives none.
EDGE* pickedEdge(const TsFwPickList& picks, TsFwPartInstance& instance)
{
    EDGE* edge = nullptr;
    if (getEdgeFromPick(picks, edge, instance, 255, 0, 0) == Fw::eOk && edge != nullptr)
        return edge;
    // The picked entity gave no edge, so the search turns to the body of the active part, and
    // instance must name that one because the caller compares its part.
    instance = activeInstance();
    double distance = 0;
    // The search by position is tried only for a model pick and a valid instance, as it works from
    // the pick point.
    if (isModelPick(picks) && instance.isValid() &&
        getEdgeUnderCursor(edge, instance, 255, picks.pickPoint, distance) == Fw::eOk)
        return edge;
    return nullptr;
}

// Edges picked until Enter, each added to the traits or, when toggle is set and
// it is there already, taken out. False when the command ended (cancelled or
// refused); the first pick point goes to first.
bool pickEdges(const DbRef<TsFwPart>& part, TsFwPartEdgePath3dTraits& t, bool toggle, TsGePoint3d* first)
{
    for (int picked = 0;;) {
        TsFwPickList picks;
        const int rc = readEntityOrModelPick(toggle ? "\nSelect an edge to add or remove <done>: "
                                                    : "\nSelect an edge of the active part <done>: ",
                                             picks);
        // The command is ended in here on cancel and on too many edges, so a caller that gets
        // false must return without ending it again.
        if (rc == TSRT_CANCEL) {
            fwui::endCancelled(kCommand);
            return false;
        }
        if (rc == TSRT_NONE)
            return true;
        TsFwPartInstance instance;
        // Return codes other than cancel, Enter and a normal pick count as a miss: the user is
        // told and asked again.
        EDGE* edge = rc == TSRT_NORM ? pickedEdge(picks, instance) : nullptr;
        if (edge == nullptr) {
            tsutPrintf("\nNo edge there: pick an edge of the active part.");
            continue;
        }
        if (instance.part().id() != part.id()) {
            tsutPrintf("\nThat edge is not one of the active part.");
            continue;
        }
        // Comes before the limit below, so that an edge can still be taken out of a path that
        // already holds the most edges allowed.
        if (t.isEdgeInPath(edge)) {
            if (toggle) {
                t.removeEdgeFromPath(edge);
                tsutPrintf("\nEdge taken out of the path.");
                continue;
            }
            tsutPrintf("\nThat edge is picked already.");
            continue;
        }
        if (t.edgesInPathCount() >= kMaxEdges) {
            fwui::endRefused(kCommand, "a path takes at most " + std::to_string(kMaxEdges) + " edges");
            return false;
        }
        t.addEdgeToPath(edge);
        // The counter advances only when an edge is really added, so misses, foreign edges and
        // repeats do not set the point. It later decides the end at which the chain starts.
        if (first != nullptr && picked++ == 0)
            *first = picks.pickPoint;
    }
}

// Why the picked edges make no path; empty when they make one.
std::string chainRefusal(const TsFwPartEdgePath3dTraits& t)
{
    // Tested first so that an empty selection is not reported as a gap or a branch.
    if (t.edgesInPathCount() == 0)
        return "no edge picked";
    if (TsFwPartEdgePath3dTraits::validateEdgesAsPath(t.getEdgesInPath()) != Fw::eOk)
        return "the edges do not make one chain (a gap or a branch)";
    return "";
}

// KVPATH3D Edges: edges of the active part until Enter; the chain starts at its
// end nearer the first pick.
void makeEdgePath(const DbRef<TsFwPart>& part)
{
    auto fail = [](const std::string& why) { fwui::endRefused(kCommand, why); };
    TsFwPartEdgePath3dTraits t(DbRef__TsFwPart(part.id()), 0);
    TsGePoint3d first;
    // pickEdges has ended the command already, so there is nothing more to tell.
    if (!pickEdges(part, t, false, &first))
        return;
    if (const std::string why = chainRefusal(t); !why.empty())
        return fail(why);
    std::vector<VERTEX*> ends;
    const position at(first.x, first.y, first.z);
    // An open chain has two end vertices, and the one nearer the first pick becomes the start.
    // With ends at (0,0,0) and (10,0,0) and a pick at (2,0,0) the distances are 2 and 8, so the
    // path starts at the origin; equal distances take the first vertex. Without two ends, as in a
    // closed loop, the traits choose the start themselves.
    if (TsFwPartEdgePath3dTraits::getEndVertices(ends, t.getEdgesInPath()) == 2) {
        VERTEX* start = (ends[0]->coords() - at).len() <= (ends[1]->coords() - at).len() ? ends[0] : ends[1];
        if (t.setStartVertex(start, vector(0, 0, 0)) != Fw::eOk)
            return fail("the chain has no start");
    } else if (t.generateStartVertexAndEdge() != Fw::eOk) {
        return fail("the chain has no start");
    }
    DbRef<TsFwPath3dFeat> made;
    if (const Fw::Status st = TsFwPath3dFeat::make(t, made); st != Fw::eOk)
        return fail("the edges make no path (status " + std::to_string(st) + ")");
    endUpdated("Edge path made.");
}

// KVPATH3D Edit: a path picked; its input asked again and applied.
void editPath(const DbRef<TsFwPart>& part)
{
    auto fail = [](const std::string& why) { fwui::endRefused(kCommand, why); };
    TsFwPickList picks;
    const int rc = readEntityOrModelPick("\nSelect a 3D path of the active part: ", picks);
    if (rc == TSRT_CANCEL)
        return fwui::endCancelled(kCommand);
    DbRef__TsFwFeature feature;
    TsFwPartInstance instance;
    if (rc != TSRT_NORM || getPath3dFeatFromPick(picks, feature, instance, 1) != Fw::eOk || feature.isNull())
        return fail("no 3D path picked");
    if (instance.part().id() != part.id())
        return fail("the path is not one of the active part");
    TsFwPath3dTraits::PathType kind = TsFwPath3dTraits::kNone;
    {
        // Opened just long enough to learn the kind, because the kind decides which traits object
        // the path's input can be read into.
        DbRef<TsFwPath3dFeat> path(feature.id(), TsDb::kForRead);
        if (!path.isOpen())
            return fail("the path cannot be read");
        kind = path->pathType();
    }
    H helix(DbRef__TsFwPart(part.id()), 0);
    TsFwPartEdgePath3dTraits edges(DbRef__TsFwPart(part.id()), 0);
    // t points at one of the two local objects, so the reading and applying code is shared while
    // the questions work on the matching type. Other kinds leave it null and are refused; points
    // of polylines and splines are changed through the Table option.
    TsFwPath3dTraits* t = kind == TsFwPath3dTraits::kHelix      ? static_cast<TsFwPath3dTraits*>(&helix)
                          : kind == TsFwPath3dTraits::kPartEdge ? static_cast<TsFwPath3dTraits*>(&edges)
                                                                : nullptr;
    if (t == nullptr)
        return fail("this kind of path cannot be edited here");
    {
        // The path is read and closed again before the questions start, so it is not open while
        // the user picks or types.
        DbRef<TsFwPath3dFeat> path(feature.id(), TsDb::kForRead);
        if (!path.isOpen() || path->getTraits(*t, 0) != Fw::eOk)
            return fail("the path's input cannot be read");
    }
    if (kind == TsFwPath3dTraits::kHelix) {
        if (!askHelixValues(helix, true))
            return fwui::endCancelled(kCommand);
        if (const std::string why = helixRefusal(helix); !why.empty())
            return fail(why);
    } else {
        // With toggle set, picking an edge of the path removes it and picking another adds it. No
        // first point is wanted, since the start is generated afresh below.
        if (!pickEdges(part, edges, true, nullptr))
            return;
        if (const std::string why = chainRefusal(edges); !why.empty())
            return fail(why);
        // Adding or removing edges can take away the vertex where the chain began, so the start is
        // worked out again from the edges that remain.
        if (edges.generateStartVertexAndEdge() != Fw::eOk)
            return fail("the chain has no start");
    }
    // Starts as an error so that a path which cannot be opened for writing is refused in the same
    // way as one that rejects the input.
    Fw::Status st = Fw::eGenericError;
    {
        DbRef<TsFwPath3dFeat> path(feature.id(), TsDb::kForWrite);
        if (path.isOpen())
            st = path->applyTraits(*t);
    }
    if (st != Fw::eOk)
        return fail("the path does not take the new input (status " + std::to_string(st) + ")");
    endUpdated("Path changed.");
}

// A point typed as x,y,z (or x,y: z 0); "C" closes the polyline; Enter ends it.
// 1 a point, 0 Enter, 2 Close, 3 Curves (when offered), -1 cancel. Anything else
// is asked again.
} // namespace

// The kind shown in column 1 of a row; -1 when it cannot be read.
static int rowKind(const TsFwDGraphAsTable& table, int row)
{
    // Rows count from 0 and columns from 1 when a table is asked for a cell. A cell that cannot be
    // read and a text that is no integer both give -1, which matches no kind tested by the
    // callers.
    TsFwCell cell;
    std::string text;
    int kind = -1;
    if (table.getCellAt(row, 1, cell) != Fw::eOk)
        return -1;
    cell.getString(text);
    return FwPointCells::parseInt(text, kind) ? kind : -1;
}

void fwpath3d::printTable(const TsFwDGraphAsTable& table, const char* header, int columns)
{
    tsutPrintf("\n%s", header);
    for (int row = 0; row < table.getNumRows(); ++row) {
        // The user sees rows from 1 while the table counts from 0; editTable takes the 1 off
        // again.
        std::string line = std::to_string(row + 1);
        for (int column = 1; column <= columns; ++column) {
            TsFwFeatPntCell cell;
            // The dash stands in for a cell that cannot be read or is blank, so each row keeps the
            // same number of entries and columns can be counted by eye.
            std::string text = "-";
            if (table.getCellAt(row, column, cell) == Fw::eOk) {
                cell.getString(text);
                // A cell tied to a work point shows that word, whatever text it holds.
                if (!cell.getFeature().isNull())
                    text = "WorkPoint";
                const auto first = text.find_first_not_of(' ');
                text = first == std::string::npos ? std::string("-") : text.substr(first);
            }
            line += "  " + text;
        }
        tsutPrintf("\n%s", line.c_str());
    }
}

bool fwpath3d::tableCell(const TsFwDGraphAsTable& table, int row, int column, const char* value,
                         TsFwFeatPntCell& cell)
{
    cell.setString(value);
    int kind = -1;
    // A work point is needed in two cases: the kind is being set to 0, or the reference in column
    // 2 is being set on a row whose kind is 0 already. So "3 1 0" asks for a work point for row 3,
    // while "3 1 1" goes through as plain text.
    if ((column == 1 && FwPointCells::parseInt(value, kind) && kind == 0) ||
        (column == 2 && rowKind(table, row) == 0)) {
        DbRef__TsFwFeature point;
        // A pick that gives no point returns false, which editTable treats as a cancel of the
        // whole command, dropping cells changed earlier in the same run.
        if (pickWorkPoint(point, "\nSelect a work point made before the path: ", 1, nullptr, 0) != Fw::eOk)
            return false;
        cell.setFeature(DbRef<TsFwFeature>(point.id()));
    }
    return true;
}

void fwpath3d::tellCellRefused(Fw::Status st, int row)
{
    // Each of the three texts has exactly one %d, so the single argument fits whichever is chosen.
    // The row comes in counted from 0 and is shown from 1.
    tsutPrintf(st == 1002   ? "\nThat cell does not apply to row %d; nothing changed."
               : st == 5123 ? "\nRow %d cannot take that work point (only one made before the path); "
                              "nothing changed."
                            : "\nThe value is refused for row %d; nothing changed.",
               row + 1);
}

int fwpath3d::askPolylinePoint(const char* prompt, bool offerClose, TsGePoint3d& out, bool offerCurves)
{
    for (;;) {
        char text[256] = {};
        // The 0 means a blank ends the answer, so coordinates are typed with commas and no blanks
        // between them.
        const int rc = tsedGetString(0, prompt, text);
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return -1;
        std::string s = text;
        const auto first = s.find_first_not_of(' ');
        s = first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(' ') - first + 1);
        if (rc == TSRT_NONE || s.empty())
            return 0;
        // Whole words are compared, so "C" and "Cu" do not get mixed up. Both come before the
        // number reading, which would turn them down as bad points.
        if (offerClose && (strcasecmp(s.c_str(), "C") == 0 || strcasecmp(s.c_str(), "Close") == 0))
            return 2;
        if (offerCurves && (strcasecmp(s.c_str(), "Cu") == 0 || strcasecmp(s.c_str(), "Curves") == 0))
            return 3;
        // Starts at zero so that x,y alone gives a point with z 0.
        double v[3] = {0, 0, 0};
        char tail = 0;
        // The count tells what was typed: "1,2" gives 2 and "1,2,3" gives 3. Text after a third
        // number fills tail and makes it 4, so "1,2,3,4" is asked again.
        const int n = std::sscanf(s.c_str(), "%lf,%lf,%lf%c", &v[0], &v[1], &v[2], &tail);
        // %lf also reads words such as nan and inf, so being a number is not enough; the value
        // must be finite and within kMaxLength.
        if ((n == 2 || n == 3) && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) &&
            std::fabs(v[0]) <= kMaxLength && std::fabs(v[1]) <= kMaxLength && std::fabs(v[2]) <= kMaxLength) {
            out.set(v[0], v[1], v[2]);
            return 1;
        }
        tsutPrintf("\nA point is x,y,z: numbers from %g to %g.", -kMaxLength, kMaxLength);
    }
}

namespace {
// The path made from the traits, the command ended.
void makePolylinePath(const TsFwPolyLinePath3dTraits& t)
{
    auto fail = [](const std::string& why) { fwui::endRefused(kCommand, why); };
    // Typed points and picked curves both come through here, so the two checks hold for either
    // source before a feature is made.
    if (t.isValidDefinition() != Fw::eOk)
        return fail("the points make no polyline path (all at one place)");
    if (t.graph()->isSelfIntersecting())
        return fail("the polyline crosses itself");
    DbRef<TsFwPath3dFeat> made;
    if (const Fw::Status st = TsFwPath3dFeat::make(t, made); st != Fw::eOk)
        return fail("the polyline path could not be made (status " + std::to_string(st) + ")");
    endUpdated("Polyline path made.");
}

// KVPATH3D Polyline Curves: host lines, arcs and 2D, 3D and lightweight polylines of one chain picked
// until Enter; the chain starts at its end nearer the first pick.
void makePolylineFromCurves(const DbRef<TsFwPart>& part)
{
    auto fail = [](const std::string& why) { fwui::endRefused(kCommand, why); };
    std::vector<TsDbObjectId> curves;
    TsGePoint3d near;
    for (;;) {
        tds_name ent = {0, 0};
        double pt[3] = {0, 0, 0};
        const int rc = tsedEntSel("\nSelect a line, arc or 3D polyline <done>: ", ent, pt);
        if (rc == TSRT_CANCEL)
            return fwui::endCancelled(kCommand);
        if (rc != TSRT_NORM)
            break;
        TsDbObjectId id;
        if (tsdbGetObjectId(id, ent) != Tsrn::eOk || id.isNull()) {
            tsutPrintf("\nNothing there: pick a line, an arc or a 3D polyline.");
            continue;
        }
        if (std::find(curves.begin(), curves.end(), id) != curves.end()) {
            tsutPrintf("\nThat curve is picked already.");
            continue;
        }
        // The limit set for typed points also bounds the number of curves.
        if (static_cast<int>(curves.size()) >= kMaxPolylinePoints)
            return fail("a polyline path takes at most " + std::to_string(kMaxPolylinePoints) + " curves");
        // Only the pick on the first curve is kept; setPolyLineFromCurves uses it to choose the
        // end where the chain starts.
        if (curves.empty())
            near.set(pt[0], pt[1], pt[2]);
        curves.push_back(id);
    }
    TsFwPolyLinePath3dTraits t(DbRef__TsFwPart(part.id()), 0);
    // Cast to int so that the status can be compared with plain numbers. Two of them get their own
    // explanation, and any other failure is put down to the type of curve.
    switch (static_cast<int>(t.setPolyLineFromCurves(curves, near))) {
    case 0:
        break;
    case 5122:
        return fail("an arc is not tangent to the curves next to it");
    case 5124:
        return fail("the curves do not make one chain (none, a gap or a branch)");
    default:
        return fail("only lines, arcs and simple 3D or 2D polylines make a polyline path");
    }
    makePolylinePath(t);
}

// KVPATH3D Polyline: points typed until Enter (C closes), a fillet radius for every
// corner; the path is made.
void makePolyline(const DbRef<TsFwPart>& part)
{
    auto fail = [](const std::string& why) { fwui::endRefused(kCommand, why); };
    std::vector<TsGePoint3d> points;
    bool closed = false;
    for (;;) {
        TsGePoint3d p;
        const char* prompt = points.empty()         ? "\nFirst point or [Curves]: "
                             : points.size() < 3 ? "\nNext point <done>: "
                                                 : "\nNext point [Close] <done>: ";
        // Closing is offered once there are three points, the fewest that enclose anything. Curves
        // are offered only while there are no points, so switching to them discards nothing
        // already typed.
        const int got = askPolylinePoint(prompt, points.size() >= 3, p, points.empty());
        if (got < 0)
            return fwui::endCancelled(kCommand);
        if (got == 3)
            return makePolylineFromCurves(part);
        if (got == 0)
            break;
        if (got == 2) {
            closed = true;
            break;
        }
        // Two equal points in a row would make a segment without length, so the second is turned
        // down and asked for again.
        if (!points.empty() && p.distanceTo(points.back()) <= 1e-6) {
            tsutPrintf("\nThat point is the point before it: give another.");
            continue;
        }
        if (static_cast<int>(points.size()) >= kMaxPolylinePoints)
            return fail("a polyline path takes at most " + std::to_string(kMaxPolylinePoints) + " points");
        points.push_back(p);
    }
    if (points.size() < 2)
        return fail("a polyline path needs two points or more");
    // A user may type the first point again and then close. The repeat is dropped, because closing
    // adds that last segment itself: (0,0), (10,0), (10,10), (0,0) and C leave three points.
    if (closed && points.back().distanceTo(points.front()) <= 1e-6)
        points.pop_back();
    double radius = 0;
    if (!fwui::askNumber("\nFillet radius <0>: ", 0, kMaxLength, 1.0, "", 0, radius))
        return fwui::endCancelled(kCommand);
    TsFwPolyLinePath3dTraits t(DbRef__TsFwPart(part.id()), 0);
    // Points are typed in drawing coordinates but the path is kept in those of the part, so the
    // inverse of the instance's transform is applied. With an instance moved by (100,0,0), the
    // typed point (110,0,0) becomes (10,0,0) in the part.
    const TsGeMatrix3d toPart = activeInstance().cachedTransform().inverse();
    for (TsGePoint3d& p : points)
        p.transformBy(toPart);
    // The one radius is repeated for each point, as setPolyLine takes a list as long as the
    // points: four points and radius 2 give 2,2,2,2.
    if (t.setPolyLine(points, std::vector<double>(points.size(), radius), closed) != Fw::eOk)
        return fail("the points make no polyline path");
    makePolylinePath(t);
}

// A polyline or spline path of the active part picked; null when none.
TsDbObjectId pickPointPath(const DbRef<TsFwPart>& part, bool& cancelled)
{
    // A null id can mean a cancel or an unsuitable pick. This flag separates them, and the caller
    // must test it first to give the right ending.
    cancelled = false;
    TsFwPickList picks;
    const int rc = readEntityOrModelPick("\nSelect a polyline or spline path of the active part: ", picks);
    if (rc == TSRT_CANCEL) {
        cancelled = true;
        return TsDbObjectId();
    }
    DbRef__TsFwFeature feature;
    TsFwPartInstance instance;
    if (rc != TSRT_NORM || getPath3dFeatFromPick(picks, feature, instance, 1) != Fw::eOk || feature.isNull() ||
        instance.part().id() != part.id())
        return TsDbObjectId();
    DbRef<TsFwPath3dFeat> path(feature.id(), TsDb::kForRead);
    if (!path.isOpen() ||
        (path->pathType() != TsFwPath3dTraits::kPolyline && path->pathType() != TsFwPath3dTraits::kSpline))
        return TsDbObjectId();
    return feature.id();
}

// KVPATH3D Table: a polyline path's point table, one row a line; one cell edited
// ("row column value", rows from 1) and applied to the path.
void editTable(const DbRef<TsFwPart>& part)
{
    auto fail = [](const std::string& why) { fwui::endRefused(kCommand, why); };
    bool cancelled = false;
    const TsDbObjectId id = pickPointPath(part, cancelled);
    if (cancelled)
        return fwui::endCancelled(kCommand);
    if (id.isNull())
        return fail("no polyline or spline path of the active part picked");
    {
        DbRef<TsFwPath3dFeat> path(id, TsDb::kForRead);
        if (path.isOpen() && path->pathType() == TsFwPath3dTraits::kSpline) {
            // Closes the path before the spline editor gets its id, so the editor does not find it
            // still open for reading from here.
            path.release();
            return fwpath3d::editSplineTable(part, id);
        }
    }
    TsFwPolyLinePath3dTraits t(DbRef__TsFwPart(part.id()), 0);
    {
        DbRef<TsFwPath3dFeat> path(id, TsDb::kForRead);
        if (!path.isOpen() || path->getTraits(t, 0) != Fw::eOk)
            return fail("the path's points cannot be read");
    }
    TsFwDGraphAsTable* table = nullptr;
    // The table works on the graph held by t, so changed cells stay in these traits and reach the
    // path only through applyTraits at the end.
    if (t.graph() == nullptr || t.graph()->getTable(table) != Fw::eOk)
        return fail("the path's point table cannot be made");
    fwpath3d::printTable(*table, kPolylineHeader, TsFwPolyLineDAGAsTable::kColumns);
    bool edited = false;
    for (;;) {
        char text[256] = {};
        // The 1 lets the answer hold blanks, which separate row, column and value here.
        const int rc = tsedGetString(1, "\nRow, column and value <done>: ", text);
        // A cancel also drops the cells changed so far, since they have not been applied to the
        // path yet.
        if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
            return fwui::endCancelled(kCommand);
        if (rc == TSRT_NONE || text[0] == '\0')
            break;
        char rowText[64] = {}, columnText[64] = {};
        int used = 0;
        int row = 0, column = 0;
        // %n stores how far the scan got and does not count as a field, so 2 is the full result.
        // For "2 9 3" used is 4 and text + used is "3"; the rest of the line is the value, blanks
        // included. Nothing left at that place means no value was given. The width 63 leaves room
        // for the closing zero in the buffers of 64.
        if (std::sscanf(text, "%63s %63s %n", rowText, columnText, &used) != 2 || text[used] == '\0' ||
            !FwPointCells::parseInt(rowText, row) || !FwPointCells::parseInt(columnText, column)) {
            tsutPrintf("\nGive a row, a column and a value, as in: 2 9 3.");
            continue;
        }
        if (row < 1 || row > table->getNumRows()) {
            tsutPrintf("\nThere is no row %s: rows run from 1 to %d.", rowText, table->getNumRows());
            continue;
        }
        if (column < 1 || column > TsFwPolyLineDAGAsTable::kColumns) {
            tsutPrintf("\nThere is no column %s: columns run from 1 to %d.", columnText,
                       TsFwPolyLineDAGAsTable::kColumns);
            continue;
        }
        TsFwFeatPntCell cell;
        if (!fwpath3d::tableCell(*table, row - 1, column, text + used, cell))
            return fwui::endCancelled(kCommand);
        // A refused cell only brings a message and the next question; it does not set edited, so a
        // run of nothing but refusals ends as if the table had just been looked at.
        if (const Fw::Status st = table->setCellAt(row - 1, column, cell); st != Fw::eOk) {
            fwpath3d::tellCellRefused(st, row - 1);
            continue;
        }
        edited = true;
        fwpath3d::printTable(*table, kPolylineHeader, TsFwPolyLineDAGAsTable::kColumns);
    }
    // Only looked at: the path and the model stay as they are.
    if (!edited) {
        tsutPrintf("\nNo cell changed; the path is as it was.");
        // Ends the command without updateAllOrUndoCommand, as there is nothing to recompute.
        return FwCommandBracket::end();
    }
    // Cells are accepted one at a time, so the points are judged as a whole once the user is done.
    if (t.isValidDefinition() != Fw::eOk)
        return fail("the points make no polyline path");
    // An error until applyTraits says otherwise, so failing to open the path for writing is
    // reported as a refusal too.
    Fw::Status st = Fw::eGenericError;
    {
        DbRef<TsFwPath3dFeat> path(id, TsDb::kForWrite);
        if (path.isOpen())
            st = path->applyTraits(t);
    }
    if (st != Fw::eOk)
        return fail("the path does not take the new points (status " + std::to_string(st) + ")");
    endUpdated("Path changed.");
}

// KVPATH3D: a 3D path of the active part (a helix or a chain of its edges), or
// the input of one asked again.
void cmdKvPath3d()
{
    // Without an active part there is nothing to work on, and the command stops before its first
    // question.
    const DbRef<TsFwPart> part = fwui::beginOnActivePart(kCommand);
    if (part.isNull())
        return;
    const std::string how = fwui::askKeyword("\n3D path [Helix/Edges/Polyline/Spline/Table/Edit] <Helix>: ",
                                             "Helix Edges Polyline Spline Table Edit", "Helix");
    // Enter gives "Helix", so an empty answer can only be a cancel.
    if (how.empty())
        return fwui::endCancelled(kCommand);
    if (strcasecmp(how.c_str(), "Polyline") == 0)
        return makePolyline(part);
    if (strcasecmp(how.c_str(), "Spline") == 0)
        return fwpath3d::makeSpline(part);
    if (strcasecmp(how.c_str(), "Table") == 0)
        return editTable(part);
    if (strcasecmp(how.c_str(), "Edges") == 0)
        return makeEdgePath(part);
    if (strcasecmp(how.c_str(), "Edit") == 0)
        return editPath(part);
    // Helix is what remains once the other words have been compared, so a new option needs its own
    // test above this call as well as a place in the keyword list.
    makeHelix(part);
}
} // namespace

void registerKvPath3d(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVPATH3D", "KVPATH3D", TsRx::kModal, &cmdKvPath3d);
}
