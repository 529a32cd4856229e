#pragma once
// The glyphs a display controller last queued for each geometry node, so that
// a redisplay works out again only the nodes whose glyphs may have changed and
// hands over the kept glyphs of the others, in the same order.
//
// While a node's glyphs are worked out, the glyph code names every object it
// reads (FwSketchGlyphReads) and every curve number it prints. The cache
// listens to those objects (modified, opened for modify, undone, erased,
// gone: an undo or an aborted transaction restores state without telling the
// drawing, only the object), and a node's kept glyphs serve the next show only
// when none of its objects was touched since the last show, the node was
// shown in that show, its curve numbers and tag number are the same and its
// group's display size, placement and glyph kinds are the same. Anything in
// doubt (an object that cannot be listened to, a kind whose glyphs read the
// host model) works the node out again.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsDbObjectReactor.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>
#include <tsme/DbRef.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class TsFwConstrainedGeometry;
class TsFwConstraintDisplayBase;
class TsFwSketchDisplayController;

// What the glyph code reports while a node is recorded (no-ops otherwise).
namespace FwSketchGlyphReads {
// A node's glyphs are being recorded on this thread.
bool recording();
void object(const TsDbObjectId& id);
void curveNumber(const TsDbObjectId& node, int number);
// The glyphs read something the cache cannot listen to.
void uncacheable();
} // namespace FwSketchGlyphReads

class FwSketchGlyphCache : public TsDbObjectReactor {
public:
    FwSketchGlyphCache() = default;
    ~FwSketchGlyphCache() override;
    FwSketchGlyphCache(const FwSketchGlyphCache&) = delete;
    FwSketchGlyphCache& operator=(const FwSketchGlyphCache&) = delete;

    // A new show: the objects touched since the last one are what its nodes
    // are checked against.
    void beginShow();
    // The settings of one group for this show; others than last time drop
    // what its nodes kept.
    void beginGroup(const TsDbObjectId& group, double size, const TsGeMatrix3d& m, int displayMode);
    // Hands the node's kept glyphs to the controller when they still hold
    // (`numberOf` answers a node's current curve number); false when the node
    // is to be worked out (and recorded).
    template <class NumberOf>
    bool replay(const TsDbObjectId& node, int tagNumber, const NumberOf& numberOf,
                TsFwSketchDisplayController& controller);
    // A group's geometry nodes in list order (the datum lines left out) and
    // what a show needs of each, as its last show listed them: a show lists
    // again only the members the group gained since, while the earlier ones
    // and the datum lines are the same.
    struct GroupNodes {
        std::vector<TsDbObjectId> members; // the group's members they were listed from
        TsDbObjectId datums[2];
        bool extensible = false; // every member's place was certain
        DbRefTsMeValArray<TsFwConstrainedGeometry> nodes;
        std::vector<int> tags;    // by node: its tag number
        std::vector<char> keeps;  // by node: its glyphs may be kept
        std::vector<std::pair<TsDbObjectId, int>> numbers; // sorted by node: its curve number, -1 for a point
        int curves = 0;
    };
    GroupNodes& groupNodes(const TsDbObjectId& group) { return mGroupNodes[group]; }
    // Recording of one node's glyphs while they are worked out.
    void beginRecord(const TsDbObjectId& node, int tagNumber);
    bool recording() const { return mRecording != nullptr; }
    void record(const TsFwConstraintDisplayBase& glyph);
    void endRecord();

    // Nodes whose glyphs a group worked out (kept or not), in this process
    // (tests read the difference around a show).
    static std::uint64_t nodesWorkedOut();
    static void countWorkedOut();
    // Group members whose place in the node list a show looked up.
    static std::uint64_t membersListed();
    static void countListed(std::uint64_t members);
    // Off: every show works out every node (to compare against).
    static void setEnabled(bool on);
    static bool enabled();

    void openedForModify(const TsDbObject* obj) override;
    void modified(const TsDbObject* obj) override;
    void modifyUndone(const TsDbObject* obj) override;
    void erased(const TsDbObject* obj, bool erasing) override;
    void cancelled(const TsDbObject* obj) override;
    void unappended(const TsDbObject* obj) override;
    void reappended(const TsDbObject* obj) override;
    void goodbye(const TsDbObject* obj) override;

private:
    struct Glyph {
        bool tag = false;
        TsDbObjectId reference;
        TsGePoint3d point;
        TsGeVector3d normal, direction;
        double size = 0.0;
        std::string text;
    };
    struct Entry {
        std::uint64_t generation = 0; // of its group's settings
        std::uint64_t shownIn = 0;
        int tagNumber = 0;
        bool usable = false;
        bool touched = false; // an object it read was touched before this show
        std::vector<TsDbObjectId> reads; // while recorded; then in mReaders
        std::vector<std::pair<TsDbObjectId, int>> numbers;
        std::vector<Glyph> glyphs;
    };
    struct GroupKey {
        double size = 0.0;
        TsGeMatrix3d m;
        int mode = 0;
        std::uint64_t generation = 0;
    };

    bool stillHolds(const Entry& e, int tagNumber) const;
    void hand(const Entry& e, TsFwSketchDisplayController& controller) const;
    bool watch(const TsDbObjectId& id);
    void touched(const TsDbObject* obj);

    friend void FwSketchGlyphReads::object(const TsDbObjectId&);
    friend void FwSketchGlyphReads::curveNumber(const TsDbObjectId&, int);
    friend void FwSketchGlyphReads::uncacheable();
    friend bool FwSketchGlyphReads::recording();

    std::unordered_map<TsDbObjectId, Entry> mEntries;
    std::unordered_map<TsDbObjectId, GroupKey> mGroups;
    std::unordered_map<TsDbObjectId, GroupNodes> mGroupNodes;
    std::uint64_t mGeneration = 0;
    std::uint64_t mGroupGeneration = 0;
    std::uint64_t mShow = 0;
    // Touched since the last show began (filled by the notifications).
    std::unordered_set<TsDbObjectId> mTouched;
    std::unordered_set<TsDbObjectId> mWatched;
    // By object: the nodes whose kept glyphs read it (a node may be listed
    // more than once, or after it read it no more: it is then only worked out
    // once too often).
    std::unordered_map<TsDbObjectId, std::vector<TsDbObjectId>> mReaders;
    Entry* mRecording = nullptr;
    TsDbObjectId mRecordingNode;
};

template <class NumberOf>
bool FwSketchGlyphCache::replay(const TsDbObjectId& node, int tagNumber, const NumberOf& numberOf,
                                TsFwSketchDisplayController& controller)
{
    const auto it = mEntries.find(node);
    if (it == mEntries.end() || !stillHolds(it->second, tagNumber))
        return false;
    for (const auto& [partner, number] : it->second.numbers)
        if (numberOf(partner) != number)
            return false;
    it->second.shownIn = mShow;
    hand(it->second, controller);
    return true;
}
