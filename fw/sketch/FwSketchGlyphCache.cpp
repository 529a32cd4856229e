/*
 * Keeps the glyphs made for each sketch node so that the next show can hand them out again instead
 * of working them out. beginShow starts a show and beginGroup sets the generation that entries are
 * compared with; a node is then replayed by hand if stillHolds agrees, or recorded between
 * beginRecord and endRecord. While recording, the FwSketchGlyphReads functions note the objects
 * read, and endRecord sees that each has a reactor. Notifications fill mTouched, which the next
 * beginShow turns into stale entries through mReaders.
 */
#include "sketch/FwSketchGlyphCache.h"

#include "sketch/TsFwConstraintDisplay.h"
#include "sketch/TsFwSketchDisplayController.h"

#include <tsdb/TsDbObject.h>
#include <tsme/TsMeDGrNode.h>

#include <algorithm>
#include <atomic>

namespace {
// Shared by all caches and threads, hence atomic.
std::atomic<std::uint64_t> gWorkedOut{0};
std::atomic<std::uint64_t> gListed{0};
std::atomic<bool> gEnabled{true};
// The cache recording a node on this thread.
thread_local FwSketchGlyphCache* gRecorder = nullptr;

bool sameSettings(double size, const TsGeMatrix3d& m, int mode, double keptSize, const TsGeMatrix3d& kept,
                  int keptMode)
{
    // Compared exactly, without a tolerance: the smallest change in size or matrix counts as new
    // settings.
    if (size != keptSize || mode != keptMode)
        return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.entry[r][c] != kept.entry[r][c])
                return false;
    return true;
}
} // namespace

namespace FwSketchGlyphReads {
bool recording() { return gRecorder != nullptr && gRecorder->mRecording != nullptr; }

void object(const TsDbObjectId& id)
{
    // Outside a recording the call does nothing, so code that reads objects need not know whether
    // a cache is listening.
    if (gRecorder != nullptr && gRecorder->mRecording != nullptr && !id.isNull())
        gRecorder->mRecording->reads.push_back(id);
}

void curveNumber(const TsDbObjectId& node, int number)
{
    if (gRecorder != nullptr && gRecorder->mRecording != nullptr)
        gRecorder->mRecording->numbers.emplace_back(node, number);
}

void uncacheable()
{
    if (gRecorder != nullptr && gRecorder->mRecording != nullptr)
        gRecorder->mRecording->usable = false;
}
} // namespace FwSketchGlyphReads

FwSketchGlyphCache::~FwSketchGlyphCache()
{
    // Otherwise this thread's pointer would outlive the cache and the next noted read would go
    // through it.
    if (gRecorder == this)
        gRecorder = nullptr;
    // Not opened: one may be open for write in the caller's hands.
    for (const TsDbObjectId& id : mWatched)
        if (const TsDbObject* obj = tsmePeekObject(id))
            obj->removeReactor(this);
}

std::uint64_t FwSketchGlyphCache::nodesWorkedOut() { return gWorkedOut.load(); }
void FwSketchGlyphCache::countWorkedOut() { ++gWorkedOut; }
std::uint64_t FwSketchGlyphCache::membersListed() { return gListed.load(); }
void FwSketchGlyphCache::countListed(std::uint64_t members) { gListed += members; }
void FwSketchGlyphCache::setEnabled(bool on) { gEnabled = on; }
bool FwSketchGlyphCache::enabled() { return gEnabled.load(); }

void FwSketchGlyphCache::beginShow()
{
    ++mShow;
    // The nodes that read a touched object are worked out again, and list
    // themselves again as they read it.
    for (const TsDbObjectId& id : mTouched) {
        const auto readers = mReaders.find(id);
        if (readers == mReaders.end())
            continue;
        for (const TsDbObjectId& node : readers->second) {
            const auto e = mEntries.find(node);
            if (e != mEntries.end())
                e->second.touched = true;
        }
        mReaders.erase(readers);
    }
    // Touches that come in after this point wait for the next show.
    mTouched.clear();
}

void FwSketchGlyphCache::beginGroup(const TsDbObjectId& group, double size, const TsGeMatrix3d& m, int displayMode)
{
    // A group seen for the first time gets a key with generation 0, which forces a new number. The
    // counter is common to the groups, so an entry made for one group or setting does not match
    // another.
    GroupKey& key = mGroups[group];
    if (key.generation == 0 || !sameSettings(size, m, displayMode, key.size, key.m, key.mode)) {
        key.size = size;
        key.m = m;
        key.mode = displayMode;
        key.generation = ++mGroupGeneration;
    }
    mGeneration = key.generation;
}

bool FwSketchGlyphCache::stillHolds(const Entry& e, int tagNumber) const
{
    // The entry must have been shown in the show directly before: shownIn 4 holds in show 5 but
    // not in show 6.
    return e.usable && !e.touched && e.shownIn + 1 == mShow && e.tagNumber == tagNumber &&
           e.generation == mGeneration;
}

void FwSketchGlyphCache::hand(const Entry& e, TsFwSketchDisplayController& controller) const
{
    for (const Glyph& g : e.glyphs)
        controller.addKeptItem(g.tag, g.reference, g.point, g.normal, g.direction, g.size, g.text);
}

void FwSketchGlyphCache::beginRecord(const TsDbObjectId& node, int tagNumber)
{
    Entry& e = mEntries[node];
    e = Entry();
    e.generation = mGeneration;
    e.shownIn = mShow;
    e.tagNumber = tagNumber;
    e.usable = true;
    // The node counts as read by its own glyphs, so a change to the node alone makes the entry
    // stale.
    e.reads.push_back(node);
    // Points into mEntries, so the entry must stay there until endRecord.
    mRecording = &e;
    mRecordingNode = node;
    gRecorder = this;
}

void FwSketchGlyphCache::record(const TsFwConstraintDisplayBase& glyph)
{
    if (mRecording == nullptr)
        return;
    Glyph g;
    g.tag = TsFwConstraintDisplayTag::cast(&glyph) != nullptr;
    if (!g.tag && TsFwConstraintDisplay::cast(&glyph) == nullptr)
        mRecording->usable = false; // a kind the cache cannot make again
    g.reference = glyph.reference();
    g.point = glyph.point();
    g.normal = glyph.normal();
    g.direction = glyph.direction();
    g.size = glyph.size();
    g.text = glyph.text();
    mRecording->glyphs.push_back(std::move(g));
}

void FwSketchGlyphCache::endRecord()
{
    Entry* e = mRecording;
    mRecording = nullptr;
    if (gRecorder == this)
        gRecorder = nullptr;
    if (e == nullptr)
        return;
    // A read is noted as often as it happens; once sorted and made unique, each id is watched and
    // listed once.
    std::sort(e->reads.begin(), e->reads.end());
    e->reads.erase(std::unique(e->reads.begin(), e->reads.end()), e->reads.end());
    for (const TsDbObjectId& id : e->reads)
        if (!watch(id)) {
            e->usable = false;
            break;
        }
    // The entry stays in the map without contents; stillHolds refuses it, so the node is worked
    // out again.
    if (!e->usable) {
        e->reads.clear();
        e->numbers.clear();
        e->glyphs.clear();
        return;
    }
    const TsDbObjectId node = mRecordingNode;
    for (const TsDbObjectId& id : e->reads) {
        std::vector<TsDbObjectId>& readers = mReaders[id];
        if (!readers.empty() && readers.back() == node)
            continue;
        readers.push_back(node);
        // Read by turns with other nodes, a node would be listed at every show.
        const std::size_t n = readers.size();
        // True at 16, 32, 64 and so on: 16 & 15 is 0, while 17 & 16 is 16. Duplicates do no harm
        // in beginShow, so the list is thinned just at these sizes.
        if (n >= 16 && (n & (n - 1)) == 0) {
            std::sort(readers.begin(), readers.end());
            readers.erase(std::unique(readers.begin(), readers.end()), readers.end());
        }
    }
    e->reads.clear();
}

bool FwSketchGlyphCache::watch(const TsDbObjectId& id)
{
    // One reactor for each object, however many nodes read it.
    if (mWatched.count(id) != 0)
        return true;
    // Read by the glyphs just now, so in memory; not opened, as one may be open
    // for write in the caller's hands.
    const TsDbObject* obj = tsmePeekObject(id);
    if (obj == nullptr)
        return false;
    obj->addReactor(this);
    mWatched.insert(id);
    return true;
}

// Just the id is noted, as the object may be in the middle of a change; the entries are marked in
// beginShow.
void FwSketchGlyphCache::touched(const TsDbObject* obj)
{
    if (obj != nullptr)
        mTouched.insert(obj->objectId());
}

void FwSketchGlyphCache::openedForModify(const TsDbObject* obj) { touched(obj); }
void FwSketchGlyphCache::modified(const TsDbObject* obj) { touched(obj); }
void FwSketchGlyphCache::modifyUndone(const TsDbObject* obj) { touched(obj); }
void FwSketchGlyphCache::erased(const TsDbObject* obj, bool) { touched(obj); }
void FwSketchGlyphCache::cancelled(const TsDbObject* obj) { touched(obj); }
void FwSketchGlyphCache::unappended(const TsDbObject* obj) { touched(obj); }
void FwSketchGlyphCache::reappended(const TsDbObject* obj) { touched(obj); }

void FwSketchGlyphCache::goodbye(const TsDbObject* obj)
{
    if (obj == nullptr)
        return;
    // The readers go stale first; if the object is read again later, watch no longer finds its id
    // and adds the reactor anew.
    touched(obj);
    mWatched.erase(obj->objectId()); // gone: nothing to take the reactor off
}
