#include "history/TsFwHistoryMgr.h"

#include "history/ATTRIB_FW_HISTORY.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryState.h"
#include "history/TsFwHistoryStream.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/FwPartRead.h"

#include <gkr/api.h>
#include <gkr/bulletin.h>
#include <gkr/savres.h>
#include <gkr/topology.h>
#include <tsme/TsMeService.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {
// No block holds more objects than this; a larger count is damage.
constexpr int kMaxObjects = 1 << 20;

// Removes a bulletin from its board and deletes it, dropping entities' pointers to it.
void dropBulletin(BULLETIN_BOARD* board, BULLETIN* b)
{
    board->detach(b);
    for (ENTITY* e : {b->old_entity_ptr(), b->new_entity_ptr()})
        if (e && e->rollback_ptr() == b)
            e->set_rollback_ptr(nullptr);
    delete b;
}
} // namespace

namespace FwHistory {
TsFwHistoryMgr& currentHistoryMgr()
{
    if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc()))
        if (TsFwHistoryMgr* mgr = info->getHistoryMgr())
            return *mgr;
    static TsFwHistoryMgr outsideDocuments;
    return outsideDocuments;
}
} // namespace FwHistory

int TsFwHistoryMgr::isBBEmpty(const BULLETIN_BOARD* bb)
{
    for (; bb; bb = bb->next())
        if (!bb->empty())
            return 0;
    return 1;
}

BULLETIN_BOARD* TsFwHistoryMgr::lastBB(BULLETIN_BOARD* first)
{
    while (first && first->next())
        first = first->next();
    return first;
}

BULLETIN_BOARD* TsFwHistoryMgr::previousBB(BULLETIN_BOARD* first, BULLETIN_BOARD* bb)
{
    if (!first || !bb)
        return nullptr;
    for (BULLETIN_BOARD* b = first; b; b = b->next())
        if (b->next() == bb)
            return b;
    return nullptr;
}

BULLETIN_BOARD* TsFwHistoryMgr::firstNonemptyBB(BULLETIN_BOARD* first)
{
    for (BULLETIN_BOARD* b = lastBB(first); b; b = previousBB(first, b))
        if (!b->empty())
            return b;
    return nullptr;
}

void TsFwHistoryMgr::addBToBB(BULLETIN* b, BULLETIN_BOARD* bb)
{
    if (b && bb)
        bb->add(b);
}

void TsFwHistoryMgr::detachBulletin(BULLETIN* b, BULLETIN_BOARD* bb)
{
    if (b && bb)
        bb->detach(b);
}

ENTITY* TsFwHistoryMgr::findBulletinEntity(const BULLETIN* b)
{
    if (!b)
        return nullptr;
    switch (b->type()) {
    case CREATE_BULLETIN:
    case CHANGE_BULLETIN:
        return b->new_entity_ptr();
    case DELETE_BULLETIN:
        return b->old_entity_ptr();
    default:
        return nullptr;
    }
}

namespace {
// An attribute stands for its owner.
ENTITY* bulletinSubject(const BULLETIN* b)
{
    ENTITY* e = TsFwHistoryMgr::findBulletinEntity(b);
    if (auto* a = dynamic_cast<ATTRIB*>(e))
        e = a->owner();
    return e;
}

bool isGeometry(const ENTITY* e)
{
    return dynamic_cast<const SURFACE*>(e) || dynamic_cast<const CURVE*>(e) || dynamic_cast<const APOINT*>(e) ||
           dynamic_cast<const PCURVE*>(e);
}

const ENTITY* geometryOf(const ENTITY* e)
{
    if (auto* f = dynamic_cast<const FACE*>(e))
        return f->geometry();
    if (auto* ed = dynamic_cast<const EDGE*>(e))
        return ed->geometry();
    if (auto* v = dynamic_cast<const VERTEX*>(e))
        return v->geometry();
    if (auto* c = dynamic_cast<const COEDGE*>(e))
        return c->geometry();
    return nullptr;
}

// Bodies a target body took in during the pending delta (the tool of a boolean), each
// with the index of the target that holds their entities now. A change bulletin whose
// backup belongs to a body the delta deleted and whose entity to another body shows such
// a move; moves chain
// (a tool absorbed by a body that a target later absorbed belongs to that target).
// Their bulletins travel with the target's: the backups the target's stream keeps still
// name them, so the kernel must not free them with the rest of the delta.
std::unordered_map<const BODY*, std::size_t> absorbedBodies(BULLETIN_BOARD* current,
                                                           const std::vector<TsFwHistoryMgr::Target>& targets)
{
    // Every body each deleted body gave entities to, in the order the delta met them: a
    // tool built of pieces hands entities back and forth before the part takes them.
    std::unordered_map<const BODY*, std::vector<const BODY*>> into;
    for (BULLETIN_BOARD* k = current; k; k = k->next())
        for (const BULLETIN* b = k->start_b(); b; b = b->next()) {
            if (b->type() != CHANGE_BULLETIN)
                continue;
            const BODY* before = TsFwHistoryMgr::owningBody(b->old_entity_ptr());
            const BODY* now = TsFwHistoryMgr::owningBody(b->new_entity_ptr());
            // Only a body the delta deleted was taken in; a live one merely gave up an entity.
            if (before && now && before != now && before->is_deleted()) {
                auto& to = into[before];
                if (std::find(to.begin(), to.end(), now) == to.end())
                    to.push_back(now);
            }
        }
    auto targetOf = [&](const BODY* body) {
        return std::find_if(targets.begin(), targets.end(), [&](const auto& t) { return t.body == body; });
    };
    std::unordered_map<const BODY*, std::size_t> out;
    for (const auto& [from, first] : into) {
        if (targetOf(from) != targets.end())
            continue; // a target keeps its own bulletins
        // The nearest target the entities reached, breadth first; each body is seen once,
        // so bodies that took entities from each other end the walk.
        std::vector<const BODY*> queue{from};
        std::unordered_set<const BODY*> seen{from};
        for (std::size_t q = 0; q < queue.size(); ++q) {
            if (const auto t = targetOf(queue[q]); t != targets.end()) {
                out.emplace(from, static_cast<std::size_t>(t - targets.begin()));
                break;
            }
            if (const auto next = into.find(queue[q]); next != into.end())
                for (const BODY* n : next->second)
                    if (seen.insert(n).second)
                        queue.push_back(n);
        }
    }
    return out;
}

// Adds the geometry of the face, edge, vertex or coedge each side of the bulletin names.
void noteGeometryOwners(const BULLETIN* b, std::unordered_set<const ENTITY*>& owned)
{
    for (const ENTITY* e : {b->old_entity_ptr(), b->new_entity_ptr()})
        if (const ENTITY* g = geometryOf(e))
            owned.insert(g);
}
} // namespace

BODY* TsFwHistoryMgr::owningBody(ENTITY* e)
{
    if (auto* a = dynamic_cast<ATTRIB*>(e))
        e = a->owner();
    if (auto* b = dynamic_cast<BODY*>(e))
        return b;
    if (auto* t = dynamic_cast<gkr_topology*>(e))
        return t->body();
    if (auto* c = dynamic_cast<COEDGE*>(e))
        return c->body();
    return nullptr;
}

bool TsFwHistoryMgr::isGeometryOwnerInBB(const BULLETIN_BOARD* bb, const ENTITY* geometry)
{
    if (bb == nullptr || geometry == nullptr)
        return false;
    for (const BULLETIN* b = bb->start_b(); b; b = b->next())
        if (geometryOf(b->old_entity_ptr()) == geometry || geometryOf(b->new_entity_ptr()) == geometry)
            return true;
    return false;
}

void TsFwHistoryMgr::distributeCurrentDelta(const std::vector<Target>& targets)
{
    BULLETIN_BOARD* current = current_bb();
    if (!current || current->is_open() || isBBEmpty(current))
        return;
    const std::unordered_map<const BODY*, std::size_t> absorbed = absorbedBodies(current, targets);
    // Every entity of each body, before any bulletin moves: what the body holds now, what
    // the bodies it took in held, and what its recorded backups held (entities the delta
    // deleted from it). A stream that keeps a body's backup keeps what the backup lists.
    std::vector<std::unordered_set<const ENTITY*>> scans(targets.size());
    auto scanInto = [&](std::size_t i, ENTITY* body) {
        ENTITY_LIST l;
        get_entity_scan(body, l);
        for (ENTITY* e = l.first(); e; e = l.next())
            scans[i].insert(e);
    };
    auto targetIndex = [&](const BODY* body) -> std::ptrdiff_t {
        if (!body)
            return -1;
        if (auto it = absorbed.find(body); it != absorbed.end())
            return static_cast<std::ptrdiff_t>(it->second);
        for (std::size_t i = 0; i < targets.size(); ++i)
            if (targets[i].body == body)
                return static_cast<std::ptrdiff_t>(i);
        return -1;
    };
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (targets[i].body)
            scanInto(i, targets[i].body);
    for (const auto& [body, i] : absorbed)
        scanInto(i, const_cast<BODY*>(body));
    for (BULLETIN_BOARD* k = current; k; k = k->next())
        for (const BULLETIN* b = k->start_b(); b; b = b->next())
            if (auto* body = dynamic_cast<BODY*>(b->new_entity_ptr()); body && b->old_entity_ptr())
                if (const std::ptrdiff_t i = targetIndex(body); i >= 0 && targets[i].body)
                    scanInto(static_cast<std::size_t>(i), b->old_entity_ptr());
    BULLETIN_BOARD discard;
    const int tagType = ATTRIB_TAG_TYPE;
    // The geometry each receiving board's topology bulletins name, indexed at the board's
    // first question and kept as bulletins move in: one pass per board, not one per question.
    std::unordered_map<const BULLETIN_BOARD*, std::unordered_set<const ENTITY*>> owners;
    auto ownsGeometry = [&](const BULLETIN_BOARD* bb, const ENTITY* geometry) {
        const auto [it, fresh] = owners.try_emplace(bb);
        if (fresh)
            for (const BULLETIN* b = bb->start_b(); b; b = b->next())
                noteGeometryOwners(b, it->second);
        return it->second.count(geometry) != 0;
    };
    // The kernel boards, oldest first.
    std::vector<BULLETIN_BOARD*> boards;
    for (BULLETIN_BOARD* k = current; k; k = k->next())
        boards.push_back(k);
    for (auto kit = boards.rbegin(); kit != boards.rend(); ++kit) {
        BULLETIN_BOARD* k = *kit;
        // Stream boards for this kernel board, in order of first use.
        std::vector<std::pair<TsFwHistoryStream*, BULLETIN_BOARD*>> pairs;
        auto boardFor = [&](std::size_t i) -> BULLETIN_BOARD* {
            if (!targets[i].stream)
                return &discard;
            for (auto& p : pairs)
                if (p.first == targets[i].stream)
                    return p.second;
            pairs.push_back({targets[i].stream, new BULLETIN_BOARD});
            return pairs.back().second;
        };
        auto move = [&](BULLETIN* b, BULLETIN_BOARD* to) {
            k->detach(b);
            to->add(b);
            if (const auto it = owners.find(to); it != owners.end())
                noteGeometryOwners(b, it->second);
        };
        // 1. Bulletins of the targets' topology and attributes.
        for (BULLETIN* b = k->start_b(); b;) {
            BULLETIN* next = b->next();
            ENTITY* e = b->old_entity_ptr() ? b->old_entity_ptr() : b->new_entity_ptr();
            if (isBoundingBoxOnlyChange(b)) {
                dropBulletin(k, b);
            } else if (!(e && e->identity(3) == tagType)) {
                if (const std::ptrdiff_t i = targetIndex(owningBody(findBulletinEntity(b))); i >= 0)
                    move(b, boardFor(static_cast<std::size_t>(i)));
            }
            b = next;
        }
        // 2. Geometry follows the board that holds its face, edge, vertex or coedge.
        for (BULLETIN* b = k->start_b(); b;) {
            BULLETIN* next = b->next();
            ENTITY* e = bulletinSubject(b);
            if (e && isGeometry(e)) {
                if (ownsGeometry(&discard, e)) {
                    move(b, &discard);
                } else {
                    for (auto& p : pairs)
                        if (ownsGeometry(p.second, e)) {
                            move(b, p.second);
                            break;
                        }
                }
            }
            b = next;
        }
        // 3. What is left and belongs to a target body's entities.
        for (std::size_t i = 0; i < targets.size() && !k->empty(); ++i) {
            if (!targets[i].body)
                continue;
            for (BULLETIN* b = k->start_b(); b;) {
                BULLETIN* next = b->next();
                if (scans[i].count(bulletinSubject(b)))
                    move(b, boardFor(i));
                b = next;
            }
        }
        // 5. What a kept bulletin still points at goes with it: an attribute on, or the body
        //    of, an entity (or its backup) that a stream keeps, and the owner and chain
        //    neighbours of a kept attribute (or its backup), would otherwise be freed with
        //    the rest of the current delta while the stream still names them.
        std::unordered_map<const ENTITY*, BULLETIN_BOARD*> named;
        auto note = [&](const ENTITY* e, BULLETIN_BOARD* to) {
            if (e == nullptr)
                return;
            for (const ATTRIB* a = e->attrib(); a; a = a->next())
                named.emplace(a, to);
            if (const auto* a = dynamic_cast<const ATTRIB*>(e)) {
                const ENTITY* links[] = {a->owner(), a->next(), a->previous()};
                for (const ENTITY* linked : links)
                    if (linked != nullptr)
                        named.emplace(linked, to);
            }
            const BODY* body = nullptr;
            if (const auto* t = dynamic_cast<const gkr_topology*>(e))
                body = t->body();
            else if (const auto* c = dynamic_cast<const COEDGE*>(e))
                body = c->body();
            if (body != nullptr)
                named.emplace(body, to);
        };
        for (auto& [stream, board] : pairs)
            for (const BULLETIN* b = board->start_b(); b; b = b->next()) {
                note(b->old_entity_ptr(), board);
                note(b->new_entity_ptr(), board);
            }
        for (bool moved = true; moved && !k->empty();) {
            moved = false;
            for (BULLETIN* b = k->start_b(); b;) {
                BULLETIN* next = b->next();
                if (const auto it = named.find(findBulletinEntity(b)); it != named.end()) {
                    BULLETIN_BOARD* to = it->second;
                    move(b, to);
                    note(b->old_entity_ptr(), to);
                    note(b->new_entity_ptr(), to);
                    moved = true;
                }
                b = next;
            }
        }
        // 4. Each stream acquires its board (no longer ours to index: its address may come again).
        for (auto& [stream, board] : pairs) {
            owners.erase(board);
            if (board->empty()) {
                delete board;
                continue;
            }
            board->set_status(bb_succeeded);
            stream->acquireBulletinBoard(board);
        }
    }
    discard.clear_bb_rollback_ptrs();
}

TsFwHistoryState* TsFwHistoryMgr::acquireCurrentDelta(TsFwHistoryStream* stream, int clear)
{
    BULLETIN_BOARD* current = current_bb();
    if (!stream || isBBEmpty(current))
        return nullptr;
    auto* board = new BULLETIN_BOARD;
    for (BULLETIN_BOARD* k = firstNonemptyBB(current); k; k = previousBB(current, k))
        while (BULLETIN* b = k->start_b()) {
            k->detach(b);
            board->add(b);
        }
    board->set_status(bb_succeeded);
    TsFwHistoryState* s = stream->acquireBulletinBoard(board);
    if (clear)
        clear_current_delta_state();
    return s;
}

void TsFwHistoryMgr::clearCurrentDelta()
{
    BULLETIN_BOARD* current = current_bb();
    if (!current || !current->is_open())
        clear_current_delta_state();
}

TsFwHistoryStream* TsFwHistoryMgr::getAttachedStream(BODY* body) const
{
    ATTRIB* a = find_attrib(body, get_ATTRIB_FW_TYPE(), ATTRIB_FW_HISTORY_TYPE);
    return a ? static_cast<ATTRIB_FW_HISTORY*>(a)->stream() : nullptr;
}

void TsFwHistoryMgr::detach(BODY* body)
{
    mCorrupt = false;
    ATTRIB* a = find_attrib(body, get_ATTRIB_FW_TYPE(), ATTRIB_FW_HISTORY_TYPE);
    if (!a)
        return;
    // Losing the attribute destroys its stream, so its removal can never be
    // rolled back: nothing of it stays in the kernel's delta, where the next
    // distribution would hand it to the part's new stream (which would then
    // hold changes of a body the part is about to replace).
    api_bb_begin();
    BULLETIN_BOARD* own = open_bb();
    // Older boards of the delta still name the attribute (its creation when the
    // stream was attached in this delta): they would point at freed memory.
    for (BULLETIN_BOARD* bb = own ? own->next() : nullptr; bb; bb = bb->next())
        for (BULLETIN* b = bb->start_b(); b;) {
            BULLETIN* next = b->next();
            if (b->new_entity_ptr() == a)
                dropBulletin(bb, b);
            b = next;
        }
    a->lose();
    while (BULLETIN* b = own ? own->start_b() : nullptr)
        dropBulletin(own, b);
    outcome ok;
    api_bb_end(ok);
}

int TsFwHistoryMgr::save(TsFwHistoryStream* stream, ENTITY_LIST& list)
{
    std::vector<TsFwHistoryObject*> objects;
    stream->scan(objects, 1);
    write_int(static_cast<int>(objects.size()));
    for (TsFwHistoryObject* o : objects)
        o->save(list, objects);
    return 1;
}

TsFwHistoryStream* TsFwHistoryMgr::restore()
{
    const int n = read_int();
    if (restore_failed() || n < 1 || n > kMaxObjects) {
        restore_mark_failed();
        return nullptr;
    }
    // A block read while another waits for its fix-up cannot be linked reliably.
    if (!mPending.empty())
        mCorrupt = true;
    const std::size_t first = mPending.size();
    TsFwHistoryStream* stream = nullptr;
    for (int i = 0; i < n && !restore_failed(); ++i) {
        const int type = read_int();
        if (type == TsFwHistoryObject::kStream) {
            auto* s = new TsFwHistoryStream;
            if (!stream)
                stream = s;
            mPending.push_back(s);
            s->restore();
        } else if (type == TsFwHistoryObject::kState) {
            auto* s = new TsFwHistoryState;
            mPending.push_back(s);
            s->restore();
        } else {
            // Not a record this system writes: the block is damaged.
            restore_mark_failed();
        }
    }
    if (restore_failed()) {
        // A damaged block is dropped whole; its bulletins were never linked to entities.
        for (std::size_t i = first; i < mPending.size(); ++i) {
            if (auto* st = dynamic_cast<TsFwHistoryState*>(mPending[i]))
                st->forgetUnlinkedBulletins();
            delete mPending[i];
        }
        mPending.resize(first);
        return nullptr;
    }
    return stream;
}

int TsFwHistoryMgr::fix_pointers(ENTITY* array[])
{
    const std::vector<TsFwHistoryObject*> pending = std::move(mPending);
    mPending.clear();
    for (TsFwHistoryObject* o : pending)
        o->fix_pointers(array, pending);
    return 1;
}

BULLETIN* TsFwHistoryMgr::getLastBulletinInCurrentBB(BULLETIN_BOARD*& current)
{
    current = current_bb();
    return current ? current->end_b() : nullptr;
}

namespace {
// The bulletins after the mark in the current board, newest first; empty when the mark
// is the last bulletin or not in the board.
std::vector<BULLETIN*> afterMark(BULLETIN* mark, BULLETIN_BOARD*& board)
{
    std::vector<BULLETIN*> out;
    BULLETIN* last = TsFwHistoryMgr::getLastBulletinInCurrentBB(board);
    if (!last || mark == last)
        return out;
    for (BULLETIN* b = last; b; b = b->previous()) {
        if (b == mark)
            return out;
        out.push_back(b);
    }
    if (mark)
        out.clear(); // the mark is not in this board
    return out;
}
} // namespace

void TsFwHistoryMgr::rollbackToBulletin(BULLETIN* mark)
{
    BULLETIN_BOARD* board = nullptr;
    std::vector<BULLETIN*> undo = afterMark(mark, board);
    for (BULLETIN* b : undo) {
        board->detach(b);
        b->roll();
    }
    for (BULLETIN* b : undo) {
        for (ENTITY* e : {b->old_entity_ptr(), b->new_entity_ptr()})
            if (e && e->rollback_ptr() == b)
                e->set_rollback_ptr(nullptr);
        delete b;
    }
}

void TsFwHistoryMgr::deleteFromBulletin(BULLETIN* mark)
{
    BULLETIN_BOARD* board = nullptr;
    for (BULLETIN* b : afterMark(mark, board))
        dropBulletin(board, b);
}

void TsFwHistoryMgr::deleteBodyBulletins(BODY* body, BULLETIN* mark, bool includeChanges)
{
    BULLETIN_BOARD* board = nullptr;
    std::vector<BULLETIN*> candidates = afterMark(mark, board);
    if (candidates.empty() || !body)
        return;
    ENTITY_LIST scan;
    get_entity_scan(body, scan);
    for (BULLETIN* b : candidates) {
        const BULLETIN_TYPE t = b->type();
        if ((t == CREATE_BULLETIN || (includeChanges && t == CHANGE_BULLETIN)) && scan.lookup(b->new_entity_ptr()) >= 0)
            dropBulletin(board, b);
    }
}

void TsFwHistoryMgr::deleteAllRelatedBulletins(ENTITY* entity)
{
    if (!entity)
        return;
    std::unordered_set<const ENTITY*> oldSeen;
    std::vector<std::pair<BULLETIN_BOARD*, BULLETIN*>> deletions;
    for (BULLETIN_BOARD* k = current_bb(); k; k = k->next())
        for (BULLETIN* b = k->start_b(); b;) {
            BULLETIN* next = b->next();
            if (b->new_entity_ptr() == entity || (b->old_entity_ptr() == entity && b->new_entity_ptr())) {
                // An old entity is disposed of by the first of its bulletins only.
                if (ENTITY* o = b->old_entity_ptr(); o && !oldSeen.insert(o).second)
                    b->set_old_entity_ptr(nullptr);
                dropBulletin(k, b);
            } else if (b->old_entity_ptr() == entity) {
                deletions.push_back({k, b});
            }
            b = next;
        }
    if (!deletions.empty())
        dropBulletin(deletions.back().first, deletions.back().second);
}

void TsFwHistoryMgr::deleteIsolineCreationBulletins(BULLETIN* mark)
{
    BULLETIN_BOARD* board = nullptr;
    const std::vector<BULLETIN*> after = afterMark(mark, board);
    if (after.empty())
        return;
    // Free edges made or deleted after the mark, with their curves, vertices and points.
    std::unordered_set<const ENTITY*> traces;
    auto subject = [](const BULLETIN* b) -> ENTITY* {
        if (b->type() == CREATE_BULLETIN)
            return b->new_entity_ptr();
        if (b->type() == DELETE_BULLETIN)
            return b->old_entity_ptr();
        return nullptr;
    };
    for (const BULLETIN* b : after) {
        auto* edge = dynamic_cast<EDGE*>(subject(b));
        if (!edge || edge->coedge())
            continue;
        traces.insert(edge);
        traces.insert(edge->geometry());
        for (VERTEX* v : {edge->start(), edge->end()})
            if (v) {
                traces.insert(v);
                traces.insert(v->geometry());
            }
    }
    traces.erase(nullptr);
    if (traces.empty())
        return;
    std::vector<ENTITY*> doomed;
    for (const BULLETIN* b : after)
        if (ENTITY* e = subject(b); e && traces.count(e))
            doomed.push_back(e);
    for (ENTITY* e : doomed)
        deleteAllRelatedBulletins(e);
}

bool TsFwHistoryMgr::isBoundingBoxOnlyChange(const BULLETIN* b)
{
    // This kernel keeps no cached boxes or parameter ranges on its entities: every
    // change it records is a change of the entity itself.
    (void)b;
    return false;
}

void TsFwHistoryMgr::deleteBoundingBoxBulletins()
{
    BULLETIN_BOARD* current = current_bb();
    if (!current || current->is_open())
        return;
    for (BULLETIN_BOARD* k = current; k; k = k->next())
        for (BULLETIN* b = k->start_b(); b;) {
            BULLETIN* next = b->next();
            if (isBoundingBoxOnlyChange(b))
                dropBulletin(k, b);
            b = next;
        }
}

namespace {
void addOnce(std::vector<TsDbObjectId>& set, const TsDbObjectId& part)
{
    if (!part.isNull() && std::find(set.begin(), set.end(), part) == set.end())
        set.push_back(part);
}

bool contains(const std::vector<TsDbObjectId>& set, const TsDbObjectId& part)
{
    return std::find(set.begin(), set.end(), part) != set.end();
}
} // namespace

void TsFwHistoryMgr::addUpdatedPart(const TsDbObjectId& part) { addOnce(mUpdatedParts, part); }

void TsFwHistoryMgr::addCreatedPart(const TsDbObjectId& part) { addOnce(mCreatedParts, part); }

void TsFwHistoryMgr::clearPartLists()
{
    mUpdatedParts.clear();
    mCreatedParts.clear();
}

void TsFwHistoryMgr::onDatabaseToBeDestroyed(const TsDbDatabase* db)
{
    for (auto* set : {&mUpdatedParts, &mCreatedParts})
        for (std::size_t i = set->size(); i-- > 0;)
            if ((*set)[i].database() == db)
                set->erase(set->begin() + static_cast<std::ptrdiff_t>(i));
}

void TsFwHistoryMgr::distributeCurrentDelta(int clear, const TsDbObjectId& part)
{
    if (isBBEmpty(current_bb()))
        return;
    std::vector<Target> targets;
    auto add = [&](const TsDbObjectId& p) {
        FwPartRead part(p);
        if (part && part->historyStream())
            targets.push_back({part->getBody(), part->historyStream()});
    };
    if (!part.isNull()) {
        add(part);
    } else {
        for (const TsDbObjectId& p : mUpdatedParts)
            if (!contains(mCreatedParts, p))
                add(p);
    }
    if (!targets.empty())
        distributeCurrentDelta(targets);
    if (clear)
        clear_current_delta_state();
}

int checkDistributeHistory()
{
    BULLETIN_BOARD* current = current_bb();
    if (current && current->is_open())
        return 1;
    TsFwHistoryMgr* mgr = &FwHistory::currentHistoryMgr();
    if (!current || TsFwHistoryMgr::isBBEmpty(current)) {
        clear_current_delta_state();
        return 1;
    }
    // Distributed when one of the drawing's local parts keeps a history.
    const auto keepsHistory = [](const TsDbObjectId& id) {
        FwPartRead part(id);
        return part && part->hasHistory();
    };
    const auto* depMgr = TsFwDepMgr::cast(tsmePeekObject(TsFwAppl::getDepMgr(nullptr).id()));
    const bool history =
        TsFwPart::anyHasHistory() && depMgr != nullptr && !depMgr->findLocalPart(keepsHistory).isNull();
    if (history) {
        mgr->distributeCurrentDelta(1, TsDbObjectId());
    } else {
        mgr->deleteBoundingBoxBulletins();
        mgr->clearCurrentDelta();
    }
    return 1;
}
