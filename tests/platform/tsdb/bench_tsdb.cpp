// Saves and opens a drawing of 100,000 small entities and prints objects per second.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include "TestClasses.h"

int main(int argc, char** argv)
{
    // The first argument sets the number of entities, which allows a quick run with a small
    // drawing.
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string path = tempPath("bench.dwg");
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };

    TsDbDatabase db;
    // No undo data is gathered for the appends that follow.
    db.setUndoRecording(false);
    TsDbBlockTableRecord* ms = nullptr;
    tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForWrite);
    for (int i = 0; i < count; ++i) {
        auto* m = new TestMarker;
        m->tag = i;
        m->position = TsGePoint3d(i, i * 0.5, 0.0);
        if (ms->appendTsDbEntity(m) != Tsrn::eOk) {
            std::fprintf(stderr, "append failed\n");
            return 1;
        }
        m->close();
    }
    ms->close();
    // Counted before saving, as the measure for the exit code: the program returns 1 if the
    // reopened drawing holds another number of objects.
    const std::size_t objects = db.numObjects();

    // Building the drawing lies outside the timed spans; the first covers saveAs alone.
    auto t0 = Clock::now();
    if (db.saveAs(path.c_str()) != Tsrn::eOk) {
        std::fprintf(stderr, "save failed: %s\n", db.lastErrorMessage().c_str());
        return 1;
    }
    auto t1 = Clock::now();
    // The second database is constructed after t1, so its construction counts as part of the
    // opening time.
    TsDbDatabase back(false);
    if (back.readDwgFile(path.c_str()) != Tsrn::eOk) {
        std::fprintf(stderr, "open failed: %s\n", back.lastErrorMessage().c_str());
        return 1;
    }
    auto t2 = Clock::now();
    const double save = seconds(t0, t1), open = seconds(t1, t2);
    // A megabyte is a million bytes here, so a file of 2,500,000 bytes prints as 2.5 MB. The file
    // must still exist at this point, which is why it is removed last.
    std::printf("objects: %zu (file %.1f MB)\n", objects, double(std::filesystem::file_size(path)) / 1e6);
    std::printf("save: %.3f s, %.0f objects/s\n", save, double(objects) / save);
    std::printf("open: %.3f s, %.0f objects/s\n", open, double(back.numObjects()) / open);
    std::filesystem::remove(path);
    return back.numObjects() == objects ? 0 : 1;
}
