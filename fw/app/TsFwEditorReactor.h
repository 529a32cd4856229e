#pragma once
// The deep-clone context of the modeller: while the host copies, inserts or
// write-blocks objects, clone code asks here what kind of clone runs, through
// which id map, and which parts the clones keep referring to without cloning
// them. With no clone running every query answers 0 or null.
#include <tsdb/TsDb.h>
#include <tsdb/TsDbObjectId.h>

#include <vector>

class TsDbIdMapping;

class TsFwEditorReactor {
public:
    static int dcInProgress();
    static TsDb::DeepCloneType dcContext();
    static TsDbIdMapping* dcMap();
    // 0 without a context. With inIdMap: 1 when the part is a key of the clone's
    // id map with a non-null clone; otherwise whether it is one of the parts the
    // clones keep referring to.
    static int partInMap(const TsDbObjectId& part, bool inIdMap);
    // Parts that clones keep referring to without cloning them.
    static void addPartToMap(const TsDbObjectId& part);

    // Opens the context when the host announces a clone, closes it at its end
    // (or abort). A second open replaces the first.
    static void beginDeepClone(TsDb::DeepCloneType type, TsDbIdMapping* idMap);
    static void endDeepClone();
};
