/*
 * Fills a selection set from picks and typed points on the command line. input calls readOne until
 * the set is full or the user ends; readOne turns the answer into a selection with its entity,
 * containers, type and filter, and takePick lets that selection's callbacks accept it before
 * addSelection takes ownership. Types come from a registered list shared by all sets, searched
 * before the toolkit's own two. The refusal counts are reset at the start of each read, so
 * messages concern the current pick only.
 */
#include "CI_SelectionSet.h"

#include <tsdb/TdsName.h>
#include <tsdb/TsDbObject.h>
#include <tsdb/entities/TsDb2dPolyline.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsdb/entities/TsDbSubentId.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdMisc.h>
#include <tsrn/TsEdPickPassOver.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

namespace {
// Built on first use, so a type can be registered while other files' static objects are still
// being set up.
std::vector<CI_SelectionSet::EntityType>& registeredTypes()
{
    static std::vector<CI_SelectionSet::EntityType> list;
    return list;
}

// The toolkit's own drawn types; their picks make plain selections.
const std::vector<CI_SelectionSet::EntityType>& toolkitTypes()
{
    static const std::vector<CI_SelectionSet::EntityType> list{
        {CI_LWPLINE, TsDbPolyline::desc(), nullptr},
        {CI_2DPLINE, TsDb2dPolyline::desc(), nullptr},
    };
    return list;
}

// Used to tell whether a set asks for drawn types and to pass just those bits to the point pick.
constexpr unsigned kDrawnTypes = static_cast<unsigned>(CI_LWPLINE | CI_2DPLINE);

// The drawn types a point pick looks for while a set resolves a point; the pick
// looks past every entity of other kinds.
unsigned gWantedDrawnTypes = 0;

// True means the pick looks past the entity. The callback receives nothing but the entity, so the
// wanted types reach it through gWantedDrawnTypes.
bool notOfWantedDrawnType(const TsDbEntity* entity)
{
    for (const CI_SelectionSet::EntityType& t : toolkitTypes())
        if ((gWantedDrawnTypes & static_cast<unsigned>(t.type)) != 0 && entity->isKindOf(t.cls))
            return false;
    return true;
}
} // namespace

// Registering a type code again replaces its class and factory in place. The position matters,
// because typeOfObject takes the first entry that fits.
bool CI_SelectionSet::registerEntityType(int type, const TsRxClass* cls, SelectionFactory factory)
{
    if (!cls || !factory)
        return false;
    auto& list = registeredTypes();
    auto it = std::find_if(list.begin(), list.end(), [&](const EntityType& t) { return t.type == type; });
    if (it != list.end())
        *it = EntityType{type, cls, factory};
    else
        list.push_back(EntityType{type, cls, factory});
    return true;
}

// Reaches registered entries only; the toolkit's own types cannot be removed. Pointers obtained
// from entityType may be invalid after the list changes.
bool CI_SelectionSet::unregisterEntityType(int type)
{
    auto& list = registeredTypes();
    auto it = std::find_if(list.begin(), list.end(), [&](const EntityType& t) { return t.type == type; });
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

const CI_SelectionSet::EntityType* CI_SelectionSet::entityType(int type)
{
    // Searched first, so a registration under a toolkit type's code takes its place.
    for (const EntityType& t : registeredTypes())
        if (t.type == type)
            return &t;
    for (const EntityType& t : toolkitTypes())
        if (t.type == type)
            return &t;
    return nullptr;
}

const std::vector<CI_SelectionSet::EntityType>& CI_SelectionSet::entityTypes() { return registeredTypes(); }

int CI_Selection::verifyCB(CI_SelectionSet*, int& keep)
{
    // By default every selection is accepted; derived selections refuse by returning 0 or clearing
    // keep.
    keep = 1;
    return 1;
}

void CI_Selection::highlightCB(int on, CI_SelectionSet*)
{
    TsDbEntity* e = nullptr;
    // An entity that cannot be opened keeps its present look, and no error is reported.
    if (tsdbOpenObject(e, entity, TsDb::kForRead) != Tsrn::eOk)
        return;
    if (on != 0)
        e->highlight();
    else
        e->unhighlight();
    e->close();
}

// Zero means not handled, which sends takePick on to the ordinary verify step.
int CI_Selection::pickFaces(CI_SelectionSet*, const double*, std::vector<TsDbFullSubentPath>&) { return 0; }

int CI_Selection::pickFacesFromEdge(CI_SelectionSet*, std::vector<TsDbFullSubentPath>&) { return 0; }

int CI_Selection::isEqual(const CI_Selection* other) const
{
    // The pick point is not compared, so the same entity picked at two places counts as one
    // selection.
    return other != nullptr && other->entity == entity && other->subEntity == subEntity &&
                   other->containers == containers && other->marker == marker
               ? 1
               : 0;
}

CI_SelectionSet::CI_SelectionSet(const char* prompt, const char* name, int, int, CI_Bitfield types, int, int)
    : mPrompt(prompt != nullptr ? prompt : ""), mName(name != nullptr ? name : ""), mTypes(types)
{}

CI_SelectionSet::~CI_SelectionSet() = default;

void CI_SelectionSet::resetFilterStats()
{
    mNotOfType = 0;
    mBlocked = 0;
}

void CI_SelectionSet::getFilterMessages(std::vector<std::string>& messages, int single)
{
    // Messages are appended to what the caller passes. Three blocked objects give "3 objects
    // picked lie inside block references.", unless single asks for the wording for one object.
    if (mNotOfType > 0)
        messages.push_back(mNotOfType == 1 || single != 0
                               ? "The object picked is not of a type asked for."
                               : std::to_string(mNotOfType) + " objects picked are not of a type asked for.");
    if (mBlocked > 0)
        messages.push_back(mBlocked == 1 || single != 0
                               ? "The object picked lies inside a block reference."
                               : std::to_string(mBlocked) + " objects picked lie inside block references.");
}

CI_Selection* CI_SelectionSet::newSelection(const EntityType* type)
{
    // The factory's result travels as void*, so it must have been converted from a CI_Selection
    // pointer; a derived pointer whose base sits at another address would be misread. A null
    // result falls back to a plain selection. The caller owns what is returned.
    if (type != nullptr && type->factory != nullptr)
        if (void* made = type->factory(nullptr))
            return static_cast<CI_Selection*>(made);
    return new CI_Selection;
}

int CI_SelectionSet::undoSelectionCB()
{
    if (mSelections.empty()) {
        tsutPrintf("\nNothing to undo.");
        return 0;
    }
    // The highlight is taken off first, because removing the entry destroys the selection that
    // knows its entity.
    mSelections.back()->highlightCB(0, this);
    mSelections.pop_back();
    return 1;
}

void CI_SelectionSet::addCustomFilter(int type, const std::vector<CI_Bitfield>& filter)
{
    CI_CustomFilter f;
    // Position gives the meaning: positive, negative, then refused. Missing entries keep their
    // defaults and entries after the third are ignored.
    if (!filter.empty())
        f.positive = filter[0];
    if (filter.size() > 1)
        f.negative = filter[1];
    if (filter.size() > 2)
        f.refused = filter[2];
    setEntityFilter(type, f);
}

const CI_CustomFilter* CI_SelectionSet::entityFilter(int type) const
{
    for (const auto& f : mFilters)
        if (f.first == type)
            return &f.second;
    return nullptr;
}

void CI_SelectionSet::setEntityFilter(int type, const CI_CustomFilter& filter)
{
    // Each type has one filter, and a new one replaces the old without moving it. The order counts
    // when readOne looks for a type that takes faces.
    for (auto& f : mFilters)
        if (f.first == type) {
            f.second = filter;
            return;
        }
    mFilters.push_back({type, filter});
}

// The set owns the selection only when this returns true; after false the caller must still delete
// it. Duplicates are looked for only in the list being added to, and mode 2 admits them.
bool CI_SelectionSet::addSelection(CI_Selection* selection, int dynamic)
{
    if (selection == nullptr)
        return false;
    auto& list = dynamic != 0 ? mPending : mSelections;
    if (mSelectionMode != 2)
        for (const auto& held : list)
            if (held->isEqual(selection) != 0)
                return false;
    list.emplace_back(selection);
    return true;
}

void CI_SelectionSet::highlightSelections(int on)
{
    for (const auto& s : mSelections)
        s->highlightCB(on, this);
}

namespace {
// An answer that is a point ("x,y" or "x,y,z") rather than an entity.
bool nextAnswerIsPoint()
{
    TsRnInputItem item;
    // Peeking leaves the answer queued for whichever request reads it next.
    if (!TsRnInput::instance().peek(item) || item.kind != TsRnInputItem::kAnswer || item.text.empty())
        return false;
    int commas = 0;
    for (char c : item.text) {
        if (c == ',')
            ++commas;
        else if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
                   c == 'E'))
            return false;
    }
    // "12,5" and "1,2,3" count as points; "7" and "1,2,3,4" do not.
    return commas == 1 || commas == 2;
}

// Coordinates beyond this are no place in a drawing (and overflow the ray
// tests that start far behind the pick).
constexpr double kLargestCoordinate = 1e99;

bool usablePoint(const double p[3])
{
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(p[i]) || std::fabs(p[i]) > kLargestCoordinate)
            return false;
    return true;
}

// -1 Enter, -2 cancel or no answer left, 0 anything else.
int endOfInput(int rc)
{
    if (rc == TSRT_NONE)
        return -1;
    // An error while answers remain is treated as a missed pick, so the caller asks again.
    if (rc == TSRT_CANCEL || (rc == TSRT_ERROR && TsRnInput::instance().exhausted()))
        return -2;
    return 0;
}
} // namespace

void CI_SelectionSet::tellRefused()
{
    std::vector<std::string> messages;
    getFilterMessages(messages, 1);
    for (const std::string& m : messages)
        tsutPrintf("\n%s", m.c_str());
}

int CI_SelectionSet::input()
{
    if (enterFieldCB() == 0)
        return 0;
    // Selections already held count towards the maximum, so a full set succeeds without asking.
    // One pick may add several selections and overshoot the limit, which the less-than test allows
    // for. A result of 0 from readOne, for a miss, a refusal or an undo, simply asks again.
    while (static_cast<int>(mSelections.size()) < mMaxAmount) {
        const std::string& prompt = mSelections.empty() || mSecondPrompt.empty() ? mPrompt : mSecondPrompt;
        const int r = readOne(prompt.c_str());
        // Selections taken before the cancel stay in the set.
        if (r == -2)
            return 0;
        // Enter on an empty set is a success only when mEnterAnswersEmpty says so.
        if (r == -1)
            return mSelections.empty() && !mEnterAnswersEmpty ? 0 : 1;
    }
    return 1;
}

const CI_SelectionSet::EntityType* CI_SelectionSet::typeOfObject(const TsDbObjectId& id) const
{
    TsDbObject* object = nullptr;
    if (tsdbOpenObject(object, id, TsDb::kForRead) != Tsrn::eOk)
        return nullptr;
    const EntityType* type = nullptr;
    const std::vector<EntityType>& registered = registeredTypes();
    // The result points into one of the two shared lists, not into the object, so it remains
    // usable after the object is closed.
    for (const std::vector<EntityType>* list : {&registered, &toolkitTypes()}) {
        for (const EntityType& t : *list)
            if ((mTypes.bits() & static_cast<unsigned>(t.type)) != 0 && t.cls != nullptr && object->isKindOf(t.cls)) {
                type = &t;
                break;
            }
        if (type != nullptr)
            break;
    }
    object->close();
    return type;
}

bool CI_SelectionSet::resolvePointPick(const double point[3], TsDbObjectId& entity)
{
    // The previous value is put back afterwards, so a point pick made while another is under way
    // does not change what the outer one looks for. The inner block ends the pass-over before that
    // happens.
    const unsigned before = gWantedDrawnTypes;
    gWantedDrawnTypes = mTypes.bits() & kDrawnTypes;
    bool found = false;
    {
        const TsEdPickPassOver past(&notOfWantedDrawnType);
        std::vector<TsDbObjectId> nested;
        // An entity inside a block reference is not drawn on the layout itself.
        found = tsrnPickAt(point, entity, &nested) && nested.empty();
    }
    gWantedDrawnTypes = before;
    return found;
}

// Expects world coordinates. A point that hits nothing suitable is reported and gives 0, so the
// user is asked again.
int CI_SelectionSet::takePointOnDrawnType(const double point[3])
{
    TsDbObjectId hit;
    const EntityType* type = resolvePointPick(point, hit) ? typeOfObject(hit) : nullptr;
    if (type == nullptr) {
        tsutPrintf("\nNo polyline lies at that point.");
        return 0;
    }
    std::unique_ptr<CI_Selection> sel(newSelection(type));
    if (!sel)
        return 0;
    // Nested hits were ruled out by resolvePointPick, so the entity hit is also the top-level one
    // and there are no containers.
    sel->entity = sel->subEntity = hit;
    for (int i = 0; i < 3; ++i)
        sel->pickPoint[i] = point[i];
    sel->entityType = type->type;
    if (const CI_CustomFilter* f = entityFilter(type->type)) {
        sel->hasFilter = true;
        sel->customFilter = *f;
    }
    return takePick(std::move(sel), false);
}

// Returns 1 when something was taken, 0 to ask again, -1 for Enter and -2 when input has ended.
int CI_SelectionSet::readOne(const char* prompt)
{
    resetFilterStats();
    // A point names no entity: the selection carries the point alone (world
    // coordinates); a type that takes face picks gets them there, else the
    // set's verify decides what lies under it.
    if (nextAnswerIsPoint()) {
        double point[3] = {0, 0, 0};
        const int rc = tsedGetPoint(nullptr, prompt, point);
        if (rc != TSRT_NORM)
            return endOfInput(rc);
        // The point is typed in the user's coordinate system, code 1, and is converted to world
        // coordinates, code 0.
        resbuf user{}, world{};
        user.restype = world.restype = TSRT_SHORT;
        user.resval.rint = 1;
        world.resval.rint = 0;
        double inWorld[3] = {0, 0, 0};
        // Checked on both sides of the conversion, because a usable point can still become too
        // large or not finite when transformed.
        if (!usablePoint(point) || tsedTrans(point, &user, &world, 0, inWorld) != TSRT_NORM || !usablePoint(inWorld)) {
            tsutPrintf("\nThe point lies outside the drawing.");
            return 0;
        }
        const EntityType* type = nullptr;
        // The first filter whose type this set asks for, takes faces and can be looked up decides
        // the type. An unknown type code moves on to the next filter.
        for (const auto& f : mFilters)
            if ((mTypes.bits() & static_cast<unsigned>(f.first)) != 0 && f.second.positive.has(CI_FACE_SUBENT))
                if ((type = entityType(f.first)) != nullptr)
                    break;
        // A set of drawn entities takes the one under the point, as a pick of it.
        if (type == nullptr && (mTypes.bits() & kDrawnTypes) != 0 && mTypes.bits() != CI_NO_FILTERING.bits())
            return takePointOnDrawnType(inWorld);
        std::unique_ptr<CI_Selection> sel(newSelection(type));
        if (!sel)
            return 0;
        if (type != nullptr) {
            sel->entityType = type->type;
            if (const CI_CustomFilter* f = entityFilter(type->type)) {
                sel->hasFilter = true;
                sel->customFilter = *f;
            }
        }
        for (int i = 0; i < 3; ++i)
            sel->pickPoint[i] = inWorld[i];
        return takePick(std::move(sel), true);
    }
    tds_name name{};
    double point[3] = {0, 0, 0};
    double xform[4][4];
    resbuf* refs = nullptr;
    std::intptr_t marker = 0;
    tsedInitGet(0, "Undo");
    const int rc = tsedNEntSelP(prompt, name, point, 0, xform, &refs, &marker);
    // Undo is the only keyword offered, so the word is fetched but not compared. The reference
    // chain is freed on this path as on the others.
    if (rc == TSRT_KWORD) {
        tsutRelRb(refs);
        char word[133] = {};
        tsedGetInput(word);
        undoSelectionCB();
        return 0;
    }
    if (const int end = endOfInput(rc); end != 0) {
        tsutRelRb(refs);
        return end;
    }
    TsDbObjectId hit;
    // A pick that hit nothing, or a name without an object id, counts as a miss.
    if (rc != TSRT_NORM || tsdbGetObjectId(hit, name) != Tsrn::eOk) {
        tsutRelRb(refs);
        return 0;
    }
    std::vector<TsDbObjectId> innermostFirst;
    // Ids are copied out so the chain can be freed at once. The last one is the outermost block
    // reference, the entity that stands on the layout itself.
    for (const resbuf* rb = refs; rb != nullptr; rb = rb->rbnext) {
        TsDbObjectId c;
        if (rb->restype == TSRT_ENAME && tsdbGetObjectId(c, rb->resval.rlname) == Tsrn::eOk)
            innermostFirst.push_back(c);
    }
    tsutRelRb(refs);
    // The type of the object hit decides (a part inside block references is
    // a part pick); the top-level entity when the hit is of no allowed type.
    const EntityType* type = nullptr;
    // Only the object hit and the outermost reference are tried, in that order; references between
    // them are not considered. Without nesting both candidates are the same.
    for (const TsDbObjectId& candidate : {hit, innermostFirst.empty() ? hit : innermostFirst.back()})
        if (type == nullptr)
            type = typeOfObject(candidate);
    const CI_CustomFilter* filter = type != nullptr ? entityFilter(type->type) : nullptr;
    // Refused here, before a selection is made, so none of its callbacks run.
    if (filter != nullptr && filter->refused.has(CI_BLOCKED_ENT) && !innermostFirst.empty()) {
        ++mBlocked;
        tellRefused();
        return 0;
    }
    std::unique_ptr<CI_Selection> sel(newSelection(type));
    if (!sel)
        return 0;
    // For a line L in block reference B, itself inside A, entity becomes A, subEntity L and
    // containers A, B: outermost first, the reverse of the order read.
    sel->entity = innermostFirst.empty() ? hit : innermostFirst.back();
    sel->subEntity = hit;
    sel->containers.assign(innermostFirst.rbegin(), innermostFirst.rend());
    for (int i = 0; i < 3; ++i)
        sel->pickPoint[i] = point[i];
    // What lies under the pick point (an edge, else a face of a body); a marker
    // beyond the selection's 16 bits names nothing it could keep.
    sel->marker = marker >= SHRT_MIN && marker <= SHRT_MAX ? static_cast<short>(marker) : 0;
    if (type != nullptr)
        sel->entityType = type->type;
    if (filter != nullptr) {
        sel->hasFilter = true;
        sel->customFilter = *filter;
    }
    return takePick(std::move(sel), false);
}

// Owns the selection it is given and destroys it unless the set takes it. Returns 1 when the set
// gained a selection and 0 after telling why not.
int CI_SelectionSet::takePick(std::unique_ptr<CI_Selection> sel, bool isPointPick)
{
    // A type that asks for faces hands the pick to its selection first: it
    // may add selections of its own (features behind a face or edge).
    if (sel->hasFilter && sel->customFilter.positive.has(CI_FACE_SUBENT)) {
        // The count from before the hooks separates the selections they add from those already
        // held.
        const std::size_t before = mSelections.size();
        std::vector<TsDbFullSubentPath> faces;
        // A real pick with a marker starts from the edge; a typed point or a pick without one goes
        // by position.
        const int handled = !isPointPick && sel->marker != 0 ? sel->pickFacesFromEdge(this, faces)
                                                             : sel->pickFaces(this, sel->pickPoint, faces);
        // Once a hook has handled the pick, the original selection is dropped and only what the
        // hook added counts.
        if (handled != 0) {
            if (mSelections.size() == before) {
                tellRefused();
                return 0;
            }
            // Indexes are used because selectedCB receives the set and may add to the list, which
            // could invalidate iterators.
            for (std::size_t i = before; i < mSelections.size(); ++i) {
                mSelections[i]->highlightCB(1, this);
                mSelections[i]->selectedCB(this);
            }
            return 1;
        }
    }
    // Starts at 1, so a verify that leaves keep alone decides by its return value; a zero in
    // either refuses the pick.
    int keep = 1;
    if (sel->verifyCB(this, keep) != 0 && keep != 0) {
        CI_Selection* taken = sel.get();
        if (addSelection(sel.get(), 0)) {
            // Released only once the set holds the pointer; a duplicate it turned down is still
            // deleted by sel.
            sel.release();
            taken->highlightCB(1, this);
            taken->selectedCB(this);
            return 1;
        }
    }
    // A duplicate ends here too, and being one adds nothing to the counts that make up the
    // messages.
    tellRefused();
    return 0;
}
