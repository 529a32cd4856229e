/*
 * Turns pick answers (a point, a handle, "L") into entities and keeps the numbered selection sets
 * that callers hold through a tds_name. An answer goes through tsrnEntityFromAnswer to one entity
 * id; tsedSSGet gathers such ids as Member records, remembers them as the previous set and stores
 * a copy with makeSet. The other set functions look the list up again through findSet, so a name
 * that was freed or is not of a set gives an error or an empty result. The open sets, the
 * pick-first set and the previous set share one Sets object until tsrnResetSelections clears it.
 */
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdMisc.h>
#include <tsrn/TsEdPickPassOver.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsUtil.h>

#include <tsdb/ResBufList.h>
#include <tsdb/TdsName.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbObject.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsge/TsGeMatrix3d.h>
#include <win/WinFile.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace {

// Stands in ss[1] of each set name, so findSet can turn down a name that is not of a set before it
// looks up the number in ss[0].
constexpr std::intptr_t kSetMagic = 0x53534554;   // "SSET"

// One entry of a selection set. It holds ids, not open objects, so an entity may be erased while
// it is a member; code that reuses an older list tests isErased first.
struct Member {
    Member() = default;
    explicit Member(const TsDbObjectId& what, short how = 0) : id(what), method(how) {}

    // The entity in the space itself. For a pick inside a block reference this is the outermost
    // reference, while hit names the entity under the point.
    TsDbObjectId id;
    short method = 0;   // 0 non-specific, 1 pick
    // The pick point; it stays at zero for a member that was not picked at a point.
    double point[3] = {0, 0, 0};
    // A pick: the marker of what lies under it, the entity hit and the block
    // references between the member and the hit, innermost first.
    std::intptr_t marker = 0;
    // Null until describePick has run for this member.
    TsDbObjectId hit;
    std::vector<TsDbObjectId> containers;
};

// The state of the selection functions. Open sets, pickFirst and previous are separate copies, so
// freeing or changing a set leaves the other two as they were.
struct Sets {
    // A map rather than a vector: adding or freeing one set does not move the others, so a pointer
    // from findSet stays good until that very set is erased.
    std::map<std::intptr_t, std::vector<Member>> sets;
    // The number of the next set. It only counts up between resets, so the name of a freed set
    // does not come to mean a later one.
    std::intptr_t next = 1;
    std::vector<Member> pickFirst;
    std::vector<Member> previous;
    TsDbObjectId last;
};

Sets& sets()
{
    static Sets s;
    return s;
}

// Gives the stored list itself, not a copy: tsedSSAdd and tsedSSDel change the set through this
// pointer. Null for a null name, a wrong ss[1] or a number no longer in the map.
std::vector<Member>* findSet(const tds_name ss)
{
    if (ss == nullptr || ss[1] != kSetMagic)
        return nullptr;
    auto it = sets().sets.find(ss[0]);
    return it == sets().sets.end() ? nullptr : &it->second;
}

// Stores a copy of members under a new number and writes the name to ss, which must not be null.
// An empty list makes a valid set of length 0. The set stays open until tsedSSFree or a reset.
int makeSet(const std::vector<Member>& members, tds_name ss)
{
    const std::intptr_t n = sets().next++;
    sets().sets[n] = members;
    ss[0] = n;
    ss[1] = kSetMagic;
    return TSRT_NORM;
}


// A handle can belong to any object of the database, a layer for instance, so the class is tested
// before an id is answered as an entity.
bool isEntity(const TsDbObjectId& id)
{
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk)
        return false;
    TsRxClass* entityClass = tsrxClassByName("TsDbEntity");
    const bool ok = entityClass != nullptr && obj->isKindOf(entityClass);
    obj->close();
    return ok;
}

// Entities of the current document's model space, in order.
std::vector<TsDbObjectId> spaceEntities()
{
    // Stays empty when there is no database or its space cannot be read; callers see that as a
    // space without entities.
    std::vector<TsDbObjectId> ids;
    if (TsDbDatabase* db = tsrnPickDatabase())
        tsrnSpaceEntities(db, ids);
    return ids;
}

// "Last" is the newest entity the user can see: hidden helper entities made
// after it do not count.
TsDbObjectId lastVisibleEntity()
{
    const std::vector<TsDbObjectId> ids = spaceEntities();
    // Walks from the newest entity back and stops at the first that qualifies. One that cannot be
    // opened is skipped, not taken as the end of the search.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        TsDbEntity* e = nullptr;
        if (tsdbOpenObject(e, *it, TsDb::kForRead) != Tsrn::eOk)
            continue;
        // What the picks look past (a command's glyphs) is not "L" either.
        const bool visible = e->visibility() == TsDb::kVisible && !TsEdPickPassOver::passesOver(e);
        e->close();
        if (visible)
            return *it;
    }
    return TsDbObjectId();
}

// Opens the entity and tests it against each filter item in turn. The items are joined by "and":
// with 0 = LINE and 8 = WALLS, a line on another layer fails. Groups other than 0 and 8 are passed
// over and so exclude nothing, and a null filter accepts any id.
bool passesFilter(const TsDbObjectId& id, const resbuf* filter)
{
    if (filter == nullptr)
        return true;
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk)
        return false;
    bool ok = true;
    for (const resbuf* f = filter; f && ok; f = f->rbnext) {
        if (f->restype == 0 && f->resval.rstring) {
            const char* dxf = obj->isA()->dxfName();
            ok = tsutWcMatchEx(dxf ? dxf : "", f->resval.rstring, true) == TSRT_NORM;
        } else if (f->restype == 8 && f->resval.rstring) {
            // Assume failure first: an entity whose name or layer item cannot be had must not pass
            // a layer filter.
            ok = false;
            tds_name n;
            if (tsdbGetTdsName(n, id) == Tsrn::eOk) {
                ResBufList list(n);
                const TsResBufItem* item = list.find(8);
                ok = item && tsutWcMatchEx(item->asString().c_str(), f->resval.rstring, true) == TSRT_NORM;
            }
        }
    }
    obj->close();
    return ok;
}

} // namespace

// On false, ids is left as it was; on true its former content is replaced, not added to.
bool tsrnSpaceEntities(TsDbDatabase* db, std::vector<TsDbObjectId>& ids, bool erased)
{
    TsDbBlockTableRecord* ms = nullptr;
    if (db == nullptr || tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForRead) != Tsrn::eOk)
        return false;
    ids = ms->entityIds(erased);
    ms->close();
    return true;
}

// Tries the forms in a fixed order: a point after "@" is cut off, then "L", then a point, then a
// handle. On false, error holds the text to show; nothing is written to the output here, which
// leaves the reporting to the caller.
bool tsrnEntityFromAnswer(const std::string& answerIn, TsDbObjectId& id, std::string& error)
{
    TsDbDatabase* db = tsrnPickDatabase();
    if (db == nullptr) {
        error = "no drawing is open";
        return false;
    }
    // "HANDLE@x,y" is a pick by handle at a point; "@dx,dy" alone is a relative point.
    std::string answer = answerIn;
    const size_t at = answer.find('@');
    // Only an "@" after the first character splits the answer. "2F@3,4" becomes "2F", while "@3,4"
    // stays whole and goes on to the point branch.
    if (at != std::string::npos && at > 0)
        answer = answer.substr(0, at);
    if (winUpper(answer) == "L") {
        id = lastVisibleEntity();
        if (id.isNull()) {
            error = "no last entity";
            return false;
        }
        return true;
    }
    // A point picks the entity that passes nearest it.
    double pt[3];
    if (answer.find(',') != std::string::npos && tsrnParsePoint(answer.c_str(), pt)) {
        if (tsrnPickAt(pt, id))
            return true;
        error = "no object found at " + answerIn;
        return false;
    }
    // The length and digit tests keep std::stoull from throwing: 16 hexadecimal digits just fill
    // 64 bits, a 17th could overflow, and an empty or non-hexadecimal text has no number to
    // convert.
    if (answer.empty() || answer.size() > 16 ||
        !std::all_of(answer.begin(), answer.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
        error = "not an object handle: '" + answerIn + "'";
        return false;
    }
    const std::uint64_t value = std::stoull(answer, nullptr, 16);
    // Finding the id is not enough: the handle of an erased entity or of an object that is no
    // entity is refused as well.
    if (db->getTsDbObjectId(id, false, TsDbHandle(value)) != Tsrn::eOk || id.isNull() || id.isErased() ||
        !isEntity(id)) {
        error = "no entity with handle " + winUpper(answer);
        return false;
    }
    return true;
}

// Finds the point in an answer: "2F@3,4" and "3,4" both give 3,4, while "2F" gives false and
// leaves pt alone. Callers set pt to zero beforehand for that reason.
static bool pickPointOf(const std::string& answer, double* pt)
{
    const size_t at = answer.find('@');
    if (at == std::string::npos || at == 0)
        return answer.find(',') != std::string::npos && tsrnParsePoint(answer.c_str(), pt);
    return tsrnParsePoint(answer.substr(at + 1).c_str(), pt);
}

// The entity an answer names; a bad answer is reported as an input error.
static bool entityOfAnswer(const char* answer, TsDbObjectId& id)
{
    std::string error;
    if (tsrnEntityFromAnswer(answer, id, error))
        return true;
    TsRnOutput::instance().write("*** " + error + "\n");
    TsRnInput::instance().setInputError(true);
    return false;
}

// Hands back the entity picked and the point the answer gave.
static int answerPicked(const char* answer, const TsDbObjectId& id, tds_name ent, double* pickPoint)
{
    double pt[3] = {0, 0, 0};
    pickPointOf(answer, pt);
    if (pickPoint)
        std::memcpy(pickPoint, pt, sizeof pt);
    if (ent && tsdbGetTdsName(ent, id) != Tsrn::eOk)
        return TSRT_ERROR;
    return TSRT_NORM;
}

// A return code other than TSRT_NORM from the prompt is handed on before ent or pickPoint is
// touched. An answer that names no entity has already been reported by entityOfAnswer when
// TSRT_ERROR comes back. Without a point in the answer, pickPoint receives 0,0,0.
int tsedEntSel(const char* prompt, tds_name ent, double* pickPoint)
{
    char answer[512];
    const int rc = tsedGetPickAnswer(prompt ? prompt : "Select object: ", answer, sizeof answer);
    if (rc != TSRT_NORM)
        return rc;
    TsDbObjectId id;
    if (!entityOfAnswer(answer, id))
        return TSRT_ERROR;
    return answerPicked(answer, id, ent, pickPoint);
}

namespace {

// The block reference's entity named by a handle inside its block, or a null id.
// The block of an attached reference shows the model space of the drawing loaded
// for it, so the handle is one of that drawing.
TsDbObjectId nestedEntity(const TsDbObjectId& refId, const std::string& handle, TsGeMatrix3d& xform)
{
    TsDbBlockReference* ref = nullptr;
    if (tsdbOpenObject(ref, refId, TsDb::kForRead) != Tsrn::eOk)
        return TsDbObjectId();
    const TsDbObjectId blockId = ref->blockTableRecord();
    // Multiplied on the right: callers go from the outermost reference inwards, so for A holding B
    // the product is A * B, and a point of the innermost block is moved by B first, then by A.
    xform = xform * ref->blockTransform();
    ref->close();
    if (handle.empty() || handle.size() > 16 ||
        !std::all_of(handle.begin(), handle.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return TsDbObjectId();
    TsDbBlockTableRecord* block = nullptr;
    if (tsdbOpenObject(block, blockId, TsDb::kForRead) != Tsrn::eOk)
        return TsDbObjectId();
    // For an ordinary block the handle belongs to the database that holds the block; only an
    // external reference changes db to the drawing loaded for it.
    TsDbDatabase* db = blockId.database();
    std::vector<TsDbObjectId> members;
    if (block->isFromExternalReference()) {
        db = block->xrefDatabase(); // null while unloaded
        if (db != nullptr)
            tsrnSpaceEntities(db, members);
    } else {
        members = block->entityIds(false);
    }
    block->close();
    TsDbObjectId id;
    if (db == nullptr || db->getTsDbObjectId(id, false, TsDbHandle(std::stoull(handle, nullptr, 16))) != Tsrn::eOk ||
        id.isNull() || id.isErased())
        return TsDbObjectId();
    // The handle may name an entity elsewhere in the same database, so it counts only if the block
    // really holds it.
    return std::find(members.begin(), members.end(), id) != members.end() ? id : TsDbObjectId();
}

} // namespace

// Gets the hit in one of two ways, by picking through nested references at a point or by following
// a chain of handles. Both fill containers outermost first and build xform along the way, so that
// the results can be written by the same code. The outputs refstkres and marker are cleared before
// the prompt and so are defined on each return.
int tsedNEntSelP(const char* prompt, tds_name ent, double* pickPoint, int, double xformres[4][4], resbuf** refstkres,
                 std::intptr_t* marker)
{
    if (refstkres)
        *refstkres = nullptr;
    if (marker)
        *marker = 0;
    std::intptr_t markerAt = 0;
    bool pointed = false;
    TsGeMatrix3d xform;
    char answer[512];
    const int rc = tsedGetPickAnswer(prompt ? prompt : "Select object: ", answer, sizeof answer);
    if (rc != TSRT_NORM)
        return rc;
    // "OUTER>...>HIT" names an entity nested in block references, outermost first.
    std::string text = answer;
    std::string point;
    if (const size_t at = text.find('@'); at != std::string::npos && at > 0) {
        point = text.substr(at);
        text = text.substr(0, at);
    }
    // "2A>3F>51" gives the handles 2A, 3F and 51. A text without ">" gives a single part, so
    // handles is never empty and front() can be used below.
    std::vector<std::string> handles;
    for (size_t start = 0;;) {
        const size_t gt = text.find('>', start);
        handles.push_back(text.substr(start, gt == std::string::npos ? std::string::npos : gt - start));
        if (gt == std::string::npos)
            break;
        start = gt + 1;
    }
    TsDbObjectId id;
    std::vector<TsDbObjectId> containers; // outermost first
    // A point picks the innermost entity under it, inside block references too.
    double at[3];
    std::vector<TsDbObjectId> below;
    // An empty below means the point met no nested entity; the answer then takes the plain route
    // through entityOfAnswer, which also reports a point that hits nothing.
    if (handles.size() == 1 && text.find(',') != std::string::npos && tsrnParsePoint(text.c_str(), at) &&
        tsrnPickAt(at, id, &below, &markerAt) && !below.empty()) {
        pointed = true;
        // Each step makes the current id a container and moves one level in. With id A and below
        // B, E the containers become A, B and id ends as E. The last entity is not opened, so its
        // own transform stays out of xform.
        for (const TsDbObjectId& inner : below) {
            TsDbBlockReference* ref = nullptr;
            if (tsdbOpenObject(ref, id, TsDb::kForRead) == Tsrn::eOk) {
                xform = xform * ref->blockTransform();
                ref->close();
            }
            containers.push_back(id);
            id = inner;
        }
    } else if (!entityOfAnswer((handles.front() + point).c_str(), id)) {
        return TSRT_ERROR;
    }
    // Starts at 1 because the first handle is already resolved. A point answer has one part, so
    // this loop does not run for it.
    for (size_t i = 1; i < handles.size(); ++i) {
        const TsDbObjectId inner = nestedEntity(id, handles[i], xform);
        if (inner.isNull()) {
            TsRnOutput::instance().write("*** no entity " + winUpper(handles[i]) + " in that block reference\n");
            TsRnInput::instance().setInputError(true);
            return TSRT_ERROR;
        }
        containers.push_back(id);
        id = inner;
    }
    double pt[3] = {0, 0, 0};
    if (answerPicked(answer, id, ent, pt) != TSRT_NORM)
        return TSRT_ERROR;
    if (pickPoint)
        std::memcpy(pickPoint, pt, sizeof pt);
    // The pick inside references has already delivered its marker. Otherwise it is worked out from
    // the point, if the answer gave one; a bare handle leaves the 0 set at the start.
    if (marker && (pointed || pickPointOf(answer, pt)))
        *marker = pointed ? markerAt : tsrnMarkerAt(id, xform, pt);
    if (xformres)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                xformres[i][j] = xform(i, j);
    // The containers, innermost first.
    resbuf* head = nullptr;
    // Putting each item at the head turns the order round: containers A, B come out as B, A.
    for (const TsDbObjectId& c : containers) {
        resbuf* rb = tsutNewRb(TSRT_ENAME);
        tsdbGetTdsName(rb->resval.rlname, c);
        rb->rbnext = head;
        head = rb;
    }
    if (refstkres)
        *refstkres = head;
    else
        tsutRelRb(head);
    return TSRT_NORM;
}

// Unlike the "L" answer, this takes the last entity in order without testing whether it is hidden
// or passed over by picks.
int tsdbEntLast(tds_name ent)
{
    const std::vector<TsDbObjectId> ids = spaceEntities();
    if (ids.empty() || ent == nullptr)
        return TSRT_ERROR;
    return tsdbGetTdsName(ent, ids.back()) == Tsrn::eOk ? TSRT_NORM : TSRT_ERROR;
}

// Takes the ids as they come, without a test for duplicates or erased entities, and marks them as
// not picked at a point. With makePrevious an empty list empties the previous set too.
int tsrnMakeSelection(const std::vector<TsDbObjectId>& ids, tds_name ss, bool makePrevious)
{
    std::vector<Member> m;
    for (const auto& id : ids)
        m.push_back(Member{id});
    if (makePrevious)
        sets().previous = m;
    return makeSet(m, ss);
}

void tsrnSetLastEntity(const TsDbObjectId& id) { sets().last = id; }

// Counts sets not yet freed, empty ones included.
int tsrnOpenSelectionCount() { return static_cast<int>(sets().sets.size()); }

// A bad name and an empty set both give an empty vector, so a caller that must tell them apart has
// to use tsedSSLength.
std::vector<TsDbObjectId> tsrnSelectionIds(const tds_name ss)
{
    std::vector<TsDbObjectId> r;
    if (auto* s = findSet(ss))
        for (const auto& m : *s)
            r.push_back(m.id);
    return r;
}

// What lies under a member's pick point: a point answer names the hit inside block
// references, a handle answer the entity itself.
static void describePick(Member& m, const char* answer)
{
    // The default for a handle answer and for a hit that is not nested; it also marks the member
    // as described.
    m.hit = m.id;
    std::vector<TsDbObjectId> nested;
    TsDbObjectId top;
    std::intptr_t marker = 0;
    const std::string text = answer;
    const bool byPoint = text.find('@') == std::string::npos || text.find('@') == 0;
    // The pick is repeated to learn what lies inside the references. Its details are used only if
    // it meets the same entity again, otherwise the marker is worked out from the entity and point
    // alone.
    if (byPoint && tsrnPickAt(m.point, top, &nested, &marker) && top == m.id) {
        if (!nested.empty())
            m.hit = nested.back();
        // innermost first: the references above the hit, the member last
        if (!nested.empty()) {
            // nested runs from the outside in and ends with the hit. For member A with nested B,
            // C, E the hit is E and the containers become C, B, A.
            m.containers.assign(nested.rbegin() + 1, nested.rend());
            m.containers.push_back(m.id);
        }
        m.marker = marker;
        return;
    }
    m.marker = tsrnMarkerAt(m.id, TsGeMatrix3d::kIdentity, m.point);
}

// Collects members in chosen, by prompting or straight from the mode, and makes a set of them at
// the end. Each early return comes before the previous set is replaced, so a cancel, a keyword, a
// bad answer or an empty result leaves it as it was and drops what had been gathered.
int tsedSSGet(const char* modeIn, const void* pt1, const void* pt2, const resbuf* filter, tds_name ss)
{
    if (ss == nullptr)
        return TSRT_ERROR;
    std::string mode = winUpper(modeIn ? modeIn : "");
    // Takes off any mix of leading "_" and "." so that "_X" and "_.x" both become "X".
    while (!mode.empty() && (mode[0] == '_' || mode[0] == '.'))
        mode.erase(0, 1);
    std::vector<Member> chosen;
    // The one way into chosen: an entity enters once, and the first entry keeps its method and
    // point. The search for duplicates comes before the filter, so a known entity is not opened
    // again.
    auto addId = [&](const TsDbObjectId& id, short method, const double* pt) {
        for (const auto& m : chosen)
            if (m.id == id)
                return;
        if (!passesFilter(id, filter))
            return;
        Member m{id, method};
        if (pt)
            std::memcpy(m.point, pt, sizeof m.point);
        chosen.push_back(m);
    };
    if (mode.empty()) {
        for (bool first = true;; first = false) {
            char answer[512];
            // Keywords of a tsedInitGet before the call are offered at the first prompt only.
            const int rc = first ? tsedGetPickAnswer("Select objects: ", answer, sizeof answer)
                                 : tsedGetStringB(0, "Select objects: ", answer, sizeof answer);
            if (rc == TSRT_KWORD)
                return TSRT_KWORD;
            if (rc == TSRT_CANCEL)
                return TSRT_CANCEL;
            if (rc == TSRT_ERROR)
                return TSRT_ERROR;
            // Enter ends the gathering and is no error in itself; whether anything was selected is
            // decided after the loop.
            if (rc == TSRT_NONE)
                break;
            const std::string a = winUpper(answer);
            if (a == "ALL") {
                for (const auto& id : spaceEntities())
                    addId(id, 0, nullptr);
            } else if (a == "P") {
                for (const auto& m : sets().previous)
                    if (!m.id.isErased())
                        addId(m.id, m.method, m.point);
            } else {
                TsDbObjectId id;
                if (!entityOfAnswer(answer, id))
                    return TSRT_ERROR;
                double pt[3] = {0, 0, 0};
                const bool picked = pickPointOf(answer, pt);
                // Only an answer that gave a point makes a picked member; "L" or a bare handle is
                // recorded with method 0.
                addId(id, picked ? 1 : 0, picked ? pt : nullptr);
                if (picked && chosen.back().id == id && chosen.back().hit.isNull())
                    describePick(chosen.back(), answer);
            }
            TsRnOutput::instance().write(std::to_string(chosen.size()) + " found\n");
        }
    } else if (mode == "X") {
        for (const auto& id : spaceEntities())
            addId(id, 0, nullptr);
    } else if (mode == "I") {
        for (const auto& m : sets().pickFirst)
            if (!m.id.isErased())
                addId(m.id, m.method, m.point);
    } else if (mode == "L") {
        const TsDbObjectId last = lastVisibleEntity();
        if (!last.isNull())
            addId(last, 0, nullptr);
    } else if (mode == "P") {
        for (const auto& m : sets().previous)
            if (!m.id.isErased())
                addId(m.id, m.method, m.point);
    } else {
        return TSRT_ERROR;
    }
    if (chosen.empty())
        return TSRT_ERROR;
    sets().previous = chosen;
    return makeSet(chosen, ss);
}

// Only the open set goes; the pick-first and previous sets hold their own copies of its members.
int tsedSSFree(const tds_name ss)
{
    if (findSet(ss) == nullptr)
        return TSRT_ERROR;
    sets().sets.erase(ss[0]);
    return TSRT_NORM;
}

int tsedSSLength(const tds_name ss, long* len)
{
    auto* s = findSet(ss);
    if (s == nullptr || len == nullptr)
        return TSRT_ERROR;
    *len = static_cast<long>(s->size());
    return TSRT_NORM;
}

// i counts from 0 in the order of selection. An index outside the set is an error, which lets a
// caller walk the set until the call fails.
int tsedSSName(const tds_name ss, long i, tds_name ent)
{
    auto* s = findSet(ss);
    if (s == nullptr || ent == nullptr || i < 0 || i >= static_cast<long>(s->size()))
        return TSRT_ERROR;
    return tsdbGetTdsName(ent, (*s)[static_cast<size_t>(i)].id) == Tsrn::eOk ? TSRT_NORM : TSRT_ERROR;
}

// Builds the list piece by piece: the head up to the marker, for a picked member the pick and its
// containers, then the closing TSRT_LE. *rbpp is cleared early and set only at the end, so on an
// error the caller has nothing to free.
int tsedSSNameXEx(resbuf** rbpp, const tds_name ss, long i, unsigned)
{
    if (rbpp == nullptr)
        return TSRT_ERROR;
    *rbpp = nullptr;
    auto* s = findSet(ss);
    if (s == nullptr || i < 0 || i >= static_cast<long>(s->size()))
        return TSRT_ERROR;
    const Member& m = (*s)[static_cast<size_t>(i)];
    tds_name n;
    // A picked member is named by its hit, which for a nested pick differs from the entity
    // tsedSSName gives for the same index.
    const TsDbObjectId named = m.method == 1 && !m.hit.isNull() ? m.hit : m.id;
    if (tsdbGetTdsName(n, named) != Tsrn::eOk)
        return TSRT_ERROR;
    // The list carries the marker as 16 bits: a larger one would name another sub-entity.
    const int marker = m.marker >= -32768 && m.marker <= 32767 ? static_cast<int>(m.marker) : 0;
    resbuf* head = tsutBuildList(TSRT_LB, TSRT_SHORT, int(m.method), TSRT_ENAME, n, TSRT_SHORT, marker, 0);
    resbuf* tail = head;
    while (tail->rbnext)
        tail = tail->rbnext;
    // Moves tail on to the real end after each piece, since a piece may hold several items.
    auto append = [&tail](resbuf* more) {
        tail->rbnext = more;
        while (tail->rbnext)
            tail = tail->rbnext;
    };
    if (m.method == 1) {
        const TsGeVector3d view = tsrnViewDirection();
        double dir[3] = {view.x, view.y, view.z};
        append(tsutBuildList(TSRT_LB, TSRT_SHORT, 0, TSRT_3DPOINT, m.point, TSRT_3DPOINT, dir, TSRT_LE, 0));
        for (const TsDbObjectId& c : m.containers) {
            tds_name cn;
            if (tsdbGetTdsName(cn, c) == Tsrn::eOk)
                append(tsutBuildList(TSRT_ENAME, cn, 0));
        }
    }
    append(tsutBuildList(TSRT_LE, 0));
    *rbpp = head;
    return TSRT_NORM;
}

// With ss null a new set is made, empty or holding ent. With ss given the set is changed in place
// and result receives the same name, so there is still one set to free. Adding a member it already
// holds succeeds and changes nothing; ss without an entity is an error.
int tsedSSAdd(const tds_name ent, const tds_name ss, tds_name result)
{
    if (result == nullptr)
        return TSRT_ERROR;
    const bool noEnt = ent == nullptr || (ent[0] == 0 && ent[1] == 0);
    if (noEnt && ss == nullptr)
        return makeSet({}, result);
    TsDbObjectId id;
    if (noEnt || tsdbGetObjectId(id, ent) != Tsrn::eOk || id.isNull())
        return TSRT_ERROR;
    if (ss == nullptr)
        return makeSet({Member{id}}, result);
    auto* s = findSet(ss);
    if (s == nullptr)
        return TSRT_ERROR;
    if (std::none_of(s->begin(), s->end(), [&](const Member& m) { return m.id == id; }))
        s->push_back(Member{id});
    result[0] = ss[0];
    result[1] = ss[1];
    return TSRT_NORM;
}

namespace {

// The set named ss and where ent stands in it (end() when it is not a member); null when
// either name is not valid.
std::vector<Member>* findMember(const tds_name ent, const tds_name ss, std::vector<Member>::iterator& at)
{
    auto* s = findSet(ss);
    TsDbObjectId id;
    if (s == nullptr || ent == nullptr || tsdbGetObjectId(id, ent) != Tsrn::eOk)
        return nullptr;
    // at is set only on this path, so callers must test the returned pointer before they look at
    // the iterator.
    at = std::find_if(s->begin(), s->end(), [&](const Member& m) { return m.id == id; });
    return s;
}

} // namespace

int tsedSSDel(const tds_name ent, const tds_name ss)
{
    std::vector<Member>::iterator it;
    auto* s = findMember(ent, ss, it);
    if (s == nullptr || it == s->end())
        return TSRT_ERROR;
    // Later members move down by one: after index 2 is deleted, the former index 3 is found at 2.
    // A loop that deletes while it walks must not step on after a deletion.
    s->erase(it);
    return TSRT_NORM;
}

int tsedSSMemb(const tds_name ent, const tds_name ss)
{
    std::vector<Member>::iterator it;
    auto* s = findMember(ent, ss, it);
    return s != nullptr && it != s->end() ? TSRT_NORM : TSRT_ERROR;
}

// Erased members are left out of what is handed back but stay in the stored pick-first set.
int tsedSSGetFirst(resbuf** gset, resbuf** pset)
{
    std::vector<Member> live;
    for (const auto& m : sets().pickFirst)
        if (!m.id.isErased())
            live.push_back(m);
    auto give = [&](resbuf** out) {
        if (out == nullptr)
            return;
        *out = nullptr;
        if (live.empty())
            return;
        tds_name n;
        // Made anew for each output asked for, so gset and pset name two sets with the same
        // members and the caller frees both.
        makeSet(live, n);
        *out = tsutBuildList(TSRT_PICKS, n, 0);
    };
    give(gset);
    give(pset);
    return TSRT_NORM;
}

// A null or all-zero name clears the pick-first set, while a name that finds no set is an error
// and changes nothing. The members are copied, so the caller may free pset afterwards.
int tsedSSSetFirst(const tds_name pset, const tds_name)
{
    if (pset == nullptr || (pset[0] == 0 && pset[1] == 0)) {
        sets().pickFirst.clear();
        return TSRT_NORM;
    }
    auto* s = findSet(pset);
    if (s == nullptr)
        return TSRT_ERROR;
    sets().pickFirst = *s;
    return TSRT_NORM;
}

// Reads the previous set, which tsedSSGet replaces on success. If its entities have since been
// erased, ids is empty and the result is eNotApplicable.
Tsrn::ErrorStatus tsedGetCurrentSelectionSet(std::vector<TsDbObjectId>& ids)
{
    ids.clear();
    for (const auto& m : sets().previous)
        if (!m.id.isErased())
            ids.push_back(m.id);
    return ids.empty() ? Tsrn::eNotApplicable : Tsrn::eOk;
}

// Closes the open sets, forgets the pick-first and previous sets and starts numbering at 1 again,
// so callers must drop the set names they hold.
void tsrnResetSelections() { sets() = Sets(); }
