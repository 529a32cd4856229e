#pragma once
// Display services of the host. There is no screen: redraws, display updates, vectors
// and screen switches are recorded in order so that tests can inspect them.
#include <tsrn/TsRnCodes.h>

#include <tsge/TsGePoint3d.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class TsDbEntity;

typedef double tds_matrix[4][4];

// Redraw modes: 1 redraw, 2 undraw, 3 highlight, 4 unhighlight.
int tsedRedraw(const tds_name ent, int mode);
int tsedUpdateDisplay();
// Temporary vectors: a list of (colour TSRT_SHORT, from point, to point) triples;
// a null matrix means none.
int tsedGrVecs(const resbuf* vlist, tds_matrix mat);
int tsedGrDraw(const double* from, const double* to, int color, int highlight);
int tsedTextScr();
int tsedGraphScr();
// Model space through the current viewport / paper space (TILEMODE 0 only).
int tsedMspace();
int tsedPspace();

// A temporary symbol on the screen (the engine's polylines and arrows): its points
// joined in order, in a host colour.
struct TsEdTransient {
    std::vector<TsGePoint3d> points;
    short color = 7;
    bool closed = false;
};

// One temporary vector (tsedGrVecs) until the next full redraw.
struct TsEdVector {
    TsGePoint3d from, to;
    short color = 7;
};

class TsEdDisplay {
public:
    static TsEdDisplay& instance();
    void record(const std::string& event) { mEvents.push_back(event); }
    const std::vector<std::string>& events() const { return mEvents; }
    // Events of one kind ("redraw", "update", "grvecs", ...) counted.
    int count(const std::string& kind) const;
    void clear() { mEvents.clear(); }
    // Events, the log and its picture, temporary symbols and vectors all gone.
    void reset();

    // The display log (GRAPHLOG). Every graphics event is recorded as "graphics TEXT";
    // while the log is on it is also printed as a line "[graphics] TEXT".
    void graphics(const std::string& text);
    bool logOn() const { return mLogOn; }
    // Turning the log off also stops the picture.
    void setLogOn(bool on);
    // The picture written at each flush while the log is on (empty: none).
    const std::string& pictureFile() const { return mPictureFile; }
    void setPictureFile(const std::string& file) { mPictureFile = file; }
    // Writes the picture of the current drawing with the temporary graphics to a file
    // (the host's SVG drawing); false with the reason when it cannot.
    using PictureWriter = std::function<bool(const std::string& file, std::string& why)>;
    void setPictureWriter(PictureWriter writer) { mPictureWriter = std::move(writer); }
    const PictureWriter& pictureWriter() const { return mPictureWriter; }
    bool writePicture(const std::string& file, std::string& why) const;
    // "flush", then the picture when one is set; a picture that cannot be written is
    // said on the command line and the log goes on.
    void flush();

    // Temporary symbols by key (keys start at 1 and are not reused).
    int addTransient(const TsEdTransient& t);
    void removeTransient(int key) { mTransients.erase(key); }
    const std::map<int, TsEdTransient>& transients() const { return mTransients; }
    const std::vector<TsEdVector>& vectors() const { return mVectors; }
    void addVectors(const std::vector<TsEdVector>& v) { mVectors.insert(mVectors.end(), v.begin(), v.end()); }
    void clearVectors() { mVectors.clear(); }
    // "temp add CLASS HANDLE x,y,z "TEXT"" / "temp remove CLASS HANDLE" for an entity
    // shown as temporary graphics; the point is where its text stands, else the
    // middle of what it draws.
    void tempEntity(const TsDbEntity& entity, bool added);
    // "glyph VERB CLASS HANDLE x,y "TEXT"" for a constraint glyph made (add),
    // moved, shown, hidden or erased.
    void glyph(const char* verb, const TsDbEntity& entity, const TsGePoint3d& at, const std::string& text);

    // Numbers of the log: four decimals; a point as "x,y,z".
    static std::string number(double v);
    static std::string point(const TsGePoint3d& p);

private:
    std::vector<std::string> mEvents;
    bool mLogOn = false;
    std::string mPictureFile;
    PictureWriter mPictureWriter;
    std::map<int, TsEdTransient> mTransients;
    int mNextKey = 1;
    std::vector<TsEdVector> mVectors;
};
