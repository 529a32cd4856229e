/*
 * Makes and lists hole notes in drawing views, sets the decimal places of the current dimension
 * style and defines note templates, each as an option of one command. A new note starts from a
 * sheet point: the nearest view curve within a tolerance leads to its source edge or face, and
 * from there to the hole feature. Refusals are printed and also reported to the command runner,
 * while cancels return without a word. A second command shows a symbol note that another action
 * left for it or that is named by handle.
 */
#include "fwui_kvholenote.h"

#include "fwui_input.h"

#include "feature/FwFeatureFaces.h"
#include "feature/hole/FwHoleNoteFragment.h"
#include "feature/hole/FwHoleNoteTemplateMgr.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "feature/hole/TsFwHoleNote.h"

#include <gkr/api.h>
#include <gkr/entity_list.h>
#include <gkr/topology.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdViewEntity.h>
#include <kd/TsKdViewNote.h>
#include <kd/TsKdViews.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsme/CommandData.h>
#include <tsme/DbRef.h>
#include <tsmsymbb/KlvxNote.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kCommand = "KVHOLENOTE";
// How far from a view curve (on the sheet) a pick still takes it.
constexpr double kPickTolerance = 1.0;
// A typed template may be this long; a longer answer is refused before it is read on.
constexpr std::size_t kAnswerBuffer = FwHoleNote::kMaxTemplateLength + 2;

// Prints the reason and marks the command as failed under its name. It does not leave the caller,
// so each use is followed by a return.
void refuse(const std::string& text)
{
    tsutPrintf("\n%s\n", text.c_str());
    TsRnCommandRunner::fail(std::string(kCommand) + ": " + text);
}

// The view by its handle; Enter: the newest view. False after a refusal or cancel.
bool askView(TsDbDatabase* db, TsDbObjectId& out)
{
    const std::vector<TsDbObjectId> views = tskdViews(db);
    const std::string last = views.empty() ? std::string() : views.back().handle().toString();
    char text[133] = {};
    const int rc =
        tsedGetString(0, ("\nView handle" + (last.empty() ? std::string() : " <" + last + ">") + ": ").c_str(), text);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return false;
    if (rc == TSRT_NONE || text[0] == '\0') {
        if (views.empty()) {
            refuse("The drawing has no view.");
            return false;
        }
        out = views.back();
        return true;
    }
    char* end = nullptr;
    const unsigned long long h = std::strtoull(text, &end, 16);
    TsDbObjectId id;
    // The handle is read as hexadecimal and the whole text must be used up: 2F is 47, while 2G
    // stops at the G and is refused. Opening the object as a view also turns away handles that
    // belong to something else.
    if (end == text || *end != '\0' || db->getTsDbObjectId(id, false, TsDbHandle(h)) != Tsrn::eOk ||
        !DbRef<TsKdDwgView>(id, TsDb::kForRead).isOpen()) {
        refuse("There is no view with handle " + std::string(text) + ".");
        return false;
    }
    out = id;
    return true;
}

// Measures to the segments, not just to the points. No points at all gives infinity, which lies
// beyond any tolerance, and a single point gives the plain distance to it.
double distanceToPolyline(const TsGePoint3d& p, const std::vector<TsGePoint3d>& pts)
{
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const TsGeVector3d d = pts[i + 1] - pts[i];
        const double len2 = d.dotProduct(d);
        // The position of the foot along the segment, where 0 is its start and 1 its end. For a
        // segment from (0,0) to (10,0) and a point (13,4) it is 1.3, clamped to 1 on the next
        // line, so the distance is measured to the end: 5. A segment of zero length uses 0 to
        // avoid dividing by zero.
        double t = len2 > 0 ? (p - pts[i]).dotProduct(d) / len2 : 0.0;
        t = std::max(0.0, std::min(1.0, t));
        best = std::min(best, (p - (pts[i] + d * t)).length());
    }
    if (pts.size() == 1)
        best = (p - pts[0]).length();
    return best;
}

// The faces a view curve's source bounds: the edge's faces, or the outlined face.
std::vector<FACE*> facesOf(ENTITY* source)
{
    std::vector<FACE*> out;
    if (auto* face = dynamic_cast<FACE*>(source)) {
        out.push_back(face);
        return out;
    }
    auto* edge = dynamic_cast<EDGE*>(source);
    COEDGE* first = edge != nullptr ? edge->coedge() : nullptr;
    // Walks the ring of coedges around the edge, one for each face that meets there. The walk ends
    // on a null partner, as on the open border of a sheet, or when it is back at the first;
    // without that second test a closed ring would loop endlessly.
    for (COEDGE* c = first; c != nullptr;) {
        if (c->loop() != nullptr && c->loop()->face() != nullptr)
            out.push_back(c->loop()->face());
        c = c->partner();
        if (c == first)
            break;
    }
    return out;
}

// The hole whose curve in the view passes nearest the sheet point (within the tolerance).
TsDbObjectId holeAt(const TsDbObjectId& viewId, const TsGePoint3d& at)
{
    DbRef<TsKdDwgView> view(viewId, TsDb::kForRead);
    if (!view.isOpen())
        return {};
    std::vector<TsKdViewEntity*> entities;
    view->getDisplay()->getViewEntities(entities);
    double best = kPickTolerance;
    TsDbObjectId hole;
    const TsGePoint3d pick(at.x, at.y, 0);
    for (const TsKdViewEntity* e : entities) {
        std::vector<TsGePoint3d> pts;
        e->points(pts);
        for (TsGePoint3d& p : pts) {
            // Model points are taken to the sheet and flattened, as the pick was, so the tolerance
            // is a distance on paper and does not depend on the view's scale.
            p = view->modelToPaper(p);
            p.z = 0;
        }
        const double d = distanceToPolyline(pick, pts);
        // Equality passes, so a curve at exactly the tolerance still counts, and of two hole
        // curves at the same distance the later one in the list wins.
        if (d > best)
            continue;
        ENTITY* source = e->sourceEntity();
        if (source == nullptr)
            continue;
        for (FACE* face : facesOf(source)) {
            std::set<TsDbObjectId> features;
            FwFeature::getLeafFeatures(face->geometry(), features);
            for (const TsDbObjectId& id : features)
                if (DbRef<TsFwHoleFeat>(id, TsDb::kForRead).isOpen()) {
                    best = d;
                    hole = id;
                }
        }
    }
    return hole;
}

void tellNote(const TsDbObjectId& id)
{
    DbRef<TsFwHoleNote> note(id, TsDb::kForRead);
    if (!note.isOpen())
        return;
    std::string name;
    // The name is looked up for display alone. When the manager does not open or leaves the name
    // empty, the note is listed with "(none)".
    DbRef<FwHoleNoteTemplateMgr> mgr(FwHoleNote::findTemplateMgr(note->database(), true), TsDb::kForRead);
    if (mgr.isOpen())
        mgr->getTemplateName(static_cast<int>(note->getIndex()), name);
    std::string marks;
    if (note->holeLost())
        marks += " (its hole is gone)";
    if ((note->flags() & TsFwHoleNote::kTextFollows) == 0)
        marks += " (its text no longer follows the hole)";
    tsutPrintf("\nHole note %s, template %s%s: %s", id.handle().toString().c_str(),
               name.empty() ? "(none)" : name.c_str(), marks.c_str(), note->readableText().c_str());
}

// The questions come first and the note is created after the last of them, so a cancel at any
// prompt leaves no note behind.
void makeNote(TsDbDatabase* db)
{
    TsDbObjectId view;
    if (!askView(db, view))
        return;
    TsGePoint3d at;
    if (!fwui::askPoint("\nPoint on the hole's curve in the view: ", nullptr, at))
        return;
    const TsDbObjectId hole = holeAt(view, at);
    if (hole.isNull()) {
        refuse("No hole of the view passes there.");
        return;
    }
    char name[133] = {};
    const int rc = tsedGetString(0, "\nTemplate name <by the hole>: ", name);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return;
    // Stays at -1 when no name is typed, which leaves the choice of template to the hole. A typed
    // name must be found, otherwise the command stops before a note exists.
    long index = -1;
    if (name[0] != '\0') {
        const TsDbObjectId mgrId = FwHoleNote::findOrCreateTemplateMgr(db);
        DbRef<FwHoleNoteTemplateMgr> mgr(mgrId, TsDb::kForRead);
        index = mgr.isOpen() ? mgr->findTemplate(name, false) : -1;
        if (index < 0) {
            refuse("There is no template named " + std::string(name) + ".");
            return;
        }
    }
    TsGePoint3d place;
    if (!fwui::askPoint("\nNote location: ", nullptr, place))
        return;
    auto* note = new TsFwHoleNote(view, hole, TsFwHoleNote::kMiddle, 0);
    TsDbObjectId id;
    std::string why;
    // The note joins the drawing before its entities are made, so a failure after this point has
    // to take it out again.
    if (tskdAddViewNote(db, note, id, why) != TsMe::eOk) {
        refuse("The note could not be made: " + why + ".");
        return;
    }
    const Fw::Status st = note->makeEnts(place, index);
    if (st != Fw::eOk) {
        // The note is already in the drawing and still open here, so it is erased first and then
        // closed. The message depends on whether a template was named: without one, the failure is
        // put down to the hole having none.
        note->erase();
        note->close();
        refuse(index < 0 ? "The hole has no template (holes to a face or plane have none)."
                         : "The note could not be made (status " + std::to_string(st) + ").");
        return;
    }
    // Closed before tellNote opens the same note again by its id.
    note->close();
    tellNote(id);
    tsutPrintf("\n");
}

void listNotes(TsDbDatabase* db)
{
    const std::vector<TsDbObjectId> notes = tskdViewNotes(db, TsDbObjectId());
    int count = 0;
    for (const TsDbObjectId& id : notes)
        if (DbRef<TsFwHoleNote>(id, TsDb::kForRead).isOpen()) {
            tellNote(id);
            ++count;
        }
    tsutPrintf("\n%d hole note%s.\n", count, count == 1 ? "" : "s");
}

void setPrecision(TsDbDatabase* db)
{
    // The change goes to the drawing's current dimension style, not to a single note, so whatever
    // else reads its decimal places from that style is affected too.
    DbRef<TsDbDimStyleTableRecord> style(db->dimstyle(), TsDb::kForWrite);
    if (!style.isOpen()) {
        refuse("The current dimension style does not open.");
        return;
    }
    double value = 0;
    if (!fwui::askNumber(
            ("\nDecimal places of the dimension style <" + std::to_string(style->dimdec()) + ">: ").c_str(), 0,
            FwHoleNote::kMaxPrecision, 1.0, "", style->dimdec(), value))
        return;
    // The prompt accepts any number within the range, so fractions are sorted out here: 2.5 has
    // the floor 2 and is refused, 3 passes.
    if (value != std::floor(value)) {
        refuse("The decimal places must be a whole number.");
        return;
    }
    style->setDimdec(static_cast<int>(value));
    tsutPrintf("\nDecimal places: %d.\n", static_cast<int>(value));
}

void defineTemplate(TsDbDatabase* db)
{
    char name[133] = {};
    int rc = tsedGetString(0, "\nTemplate name: ", name);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return;
    if (name[0] == '\0') {
        refuse("A template needs a name.");
        return;
    }
    std::vector<char> text(kAnswerBuffer, '\0');
    rc = tsedGetStringB(1, "\nTemplate text: ", text.data(), text.size());
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return;
    const std::string body(text.data());
    if (body.empty()) {
        refuse("A template needs a text.");
        return;
    }
    // Checked before the template manager is fetched, so an answer that is too long changes
    // nothing in the drawing, as the message says.
    if (body.size() > FwHoleNote::kMaxTemplateLength) {
        refuse("The template is longer than " + std::to_string(FwHoleNote::kMaxTemplateLength) +
               " characters; nothing was added.");
        return;
    }
    const TsDbObjectId mgrId = FwHoleNote::findOrCreateTemplateMgr(db);
    DbRef<FwHoleNoteTemplateMgr> mgr(mgrId, TsDb::kForWrite);
    if (!mgr.isOpen()) {
        refuse("The drawing's templates do not open.");
        return;
    }
    // Standard templates are protected by name before adding, so a user's template cannot take the
    // place of one.
    if (mgr->isStandardTemplate(name)) {
        refuse("The standard template " + std::string(name) + " cannot be changed.");
        return;
    }
    const int index = mgr->addTemplate(name, body);
    if (index < 0) {
        refuse("The template could not be added.");
        return;
    }
    tsutPrintf("\nTemplate %s: %d.\n", name, index);
}

void cmdKvHoleNote()
{
    TsDbDatabase* db = tsrnCurrentDatabase();
    if (db == nullptr)
        return;
    const std::string k =
        fwui::askKeyword("\nHole note [Note/List/Precision/Define] <Note>: ", "Note List Precision Define", "Note");
    if (k.empty())
        return;
    // The comparisons are exact, including case, against the words in the keyword list. Whatever
    // is not one of the first three goes to the last branch, so a new option needs its own test
    // before it.
    if (k == "Note")
        makeNote(db);
    else if (k == "List")
        listNotes(db);
    else if (k == "Precision")
        setPrecision(db);
    else
        defineTemplate(db);
}

// The symbol library's note edit as far as the stand-in goes: the note a double-click
// left (or one picked by handle) is shown; its formula is not evaluated.
void cmdKvEdit()
{
    TsDbDatabase* db = TsApDocManager::instance().curDocument() != nullptr
                           ? TsApDocManager::instance().curDocument()->database()
                           : nullptr;
    if (db == nullptr)
        return;
    CommandData& data = CommandData::cmdData();
    const std::vector<CommandData::Item> left = data.items("KVEDIT", CommandData::kObjectId);
    // The list is emptied as soon as it is read, so a later KVEDIT does not show the same note
    // again. Of several ids left there, the last one is used.
    data.clear("KVEDIT");
    TsDbObjectId id = left.empty() ? TsDbObjectId() : left.back().id;
    if (id.isNull()) {
        char text[133] = {};
        // Enter without a handle ends the command just as a cancel does, with no message.
        if (tsedGetString(0, "\nNote handle: ", text) != TSRT_NORM)
            return;
        const TsDbHandle h = TsDbHandle::fromString(text);
        // A handle that is malformed or unknown resets the id to null, so it ends in the same
        // refusal below as an object that is not a note.
        if (h.isNull() || db->getTsDbObjectId(id, false, h) != Tsrn::eOk)
            id = TsDbObjectId();
    }
    DbRef<KlvxNote> note(id, TsDb::kForRead);
    if (!note.isOpen()) {
        // Reported directly and not through refuse, which would put KVHOLENOTE in front of the
        // message.
        TsRnCommandRunner::fail("KVEDIT: There is no note to edit.");
        tsutPrintf("\nThere is no note to edit.\n");
        return;
    }
    tsutPrintf("\nNote %s, attached %d, %d leader vertices: %s\n", id.handle().toString().c_str(),
               note->attachKind(), static_cast<int>(note->leaderPoints().size()), note->contents().c_str());
}

} // namespace

void registerKvHoleNote(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVHOLENOTE", "KVHOLENOTE", TsRx::kModal, &cmdKvHoleNote);
    // KVEDIT is registered along with the note command, so leaving out this call would also take
    // away the command that shows symbol notes.
    stack->addCommand(group, "KVEDIT", "KVEDIT", TsRx::kModal, &cmdKvEdit);
}
