#pragma once
// Thread standards: named tables of thread sizes (pitch, series, fit class, major,
// minor and tap drill diameters) read from the thread standards files, with a
// built-in copy of the two fixed files in the resource library. One process-wide
// collection is held by the thread-size command (CIStdThreadCmd::mStandards).
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace Klvx::XMLDOM {
class Document;
class Element;
} // namespace Klvx::XMLDOM

// Comparisons of thread sizes with an absolute tolerance of 1e-8.
namespace cimath {
constexpr double kTol = 1e-8;
inline bool le(double a, double b) { return a <= b + kTol; }
inline bool gt(double a, double b) { return a > b + kTol; }
inline bool ge(double a, double b) { return a >= b - kTol; }
} // namespace cimath

namespace Klvx::StandardThreads {

class NomSize {
public:
    enum Units : std::int32_t {
        kAnyUnits = -1,
        kInch = 0,
        kMillimetre = 1
    };

    // As the reader builds it: the pitch is read as a whole number of threads per
    // inch when the series is not empty, else as a length; units "inch", "mm" or any
    // other text (kAnyUnits).
    NomSize(const std::string& id, const std::string& series, const std::string& fitClass, const std::string& pitch,
            const std::string& major, const std::string& minor, const std::string& tapDrill, const std::string& units);
    NomSize(const std::string& id, const std::string& series, const std::string& fitClass, double pitch, double major,
            double minor, double tapDrill, Units units);
    // 0 and 1 are kept, any other value becomes kAnyUnits.
    NomSize(const std::string& id, const std::string& series, const std::string& fitClass, double pitch, double major,
            double minor, double tapDrill, int units);

    const std::string& id() const { return mId; }
    const std::string& series() const { return mSeries; }
    const std::string& fitclass() const { return mFitClass; }
    double pitch() const { return mPitch; }
    double majorDia() const { return mMajor; }
    double minorDia() const { return mMinor; }
    double tapDrillDia() const { return mTapDrill; }
    Units units() const { return mUnits; }

    bool operator==(const NomSize& o) const;
    bool operator!=(const NomSize& o) const { return !(*this == o); }

    // "20 UNC" with a series (the pitch as a whole count), else the pitch ("1.5").
    std::string callout() const;

    // The nominal diameter of a size id: a plain number ("0.5", "1/4", "1-1/2") is
    // its own diameter (prefix a space); in inches "#0" to "#12" (not #7, #9, #11)
    // are the numbered sizes; in other units the number after the first character
    // ("M10", "M10x1.25") or from the first digit ("MJ10"). False when none applies.
    static bool extract(Units units, const std::string& id, char& prefix, double& diameter);
    // The tail of the text from its first decimal digit; false when it has none.
    static bool parseSizeString(const std::string& text, std::string& tail);

    // Search functors, tolerance 1e-8.
    struct MajorDia_match {
        explicit MajorDia_match(double x) : low(0.8 * x), high(x) {}
        MajorDia_match(double lo, double hi) : low(lo), high(hi) {}
        bool operator()(const NomSize& s) const
        {
            return cimath::ge(s.majorDia(), low) && cimath::le(s.majorDia(), high);
        }
        double low, high;
    };
    struct MinorDia_match {
        explicit MinorDia_match(double x) : low(x), high(1.2 * x) {}
        MinorDia_match(double lo, double hi) : low(lo), high(hi) {}
        bool operator()(const NomSize& s) const
        {
            return cimath::ge(s.minorDia(), low) && cimath::le(s.minorDia(), high);
        }
        double low, high;
    };
    // The first size whose major diameter is at least x.
    struct MajorDia_find : MajorDia_match {
        explicit MajorDia_find(double x) : MajorDia_match(x, 32767.0) {}
    };

private:
    std::string mId;
    std::string mSeries;
    std::string mFitClass;
    double mPitch = 0.0;
    double mMajor = 0.0;
    double mMinor = 0.0;
    double mTapDrill = 0.0;
    Units mUnits = kAnyUnits;
};

class Standard {
public:
    enum Type {
        kInternal = 0,
        kExternal = 1
    };
    using const_iterator = std::deque<NomSize>::const_iterator;

    Standard(std::string name, bool metric) : mName(std::move(name)), mMetric(metric ? 1 : 0) {}

    const std::string& name() const { return mName; }
    bool isMetric() const { return mMetric == 1; }
    // Internal sizes for kInternal, external sizes for any other value.
    const_iterator begin(Type type) const { return type == kInternal ? internal_begin() : external_begin(); }
    const_iterator end(Type type) const { return type == kInternal ? internal_end() : external_end(); }
    const_iterator internal_begin() const { return mInternal.begin(); }
    const_iterator internal_end() const { return mInternal.end(); }
    const_iterator external_begin() const { return mExternal.begin(); }
    const_iterator external_end() const { return mExternal.end(); }

private:
    friend class Standards;
    std::string mName;
    std::int32_t mMetric = 0;
    std::deque<NomSize> mInternal;
    std::deque<NomSize> mExternal;
};

class Standards {
public:
    static constexpr const char* kEnglish = "ANSI Unified Screw Threads";
    static constexpr const char* kMetric = "ANSI Metric M Profile";
    // The fixed files, their configuration keys and built-in resources.
    static constexpr const char* kEnglishFile = "ANSI Unified Screw Threads.xml";
    static constexpr const char* kMetricFile = "ANSI Metric M Profile.xml";
    static constexpr int kEnglishResource = 1900;
    static constexpr int kMetricResource = 1901;
    // The configuration list naming the files by key.
    static constexpr const char* kConfigList = "zr4@StandardHoleSizes";

    using const_iterator = std::map<std::string, Standard>::const_iterator;

    explicit Standards(bool load = false);
    Standards(const Standards& other) = default;
    Standards& operator=(const Standards& other) = default;
    ~Standards();

    // Empties the collection, then reads the inch file, the metric file and the files
    // of the configuration list; true when any of them (or a built-in copy) was taken.
    bool load();
    const Standard* findStandard(const std::string& name) const;
    // The id of the first internal size whose major diameter is the diameter (within
    // 1e-8), in the standards of those units (kAnyUnits: all); else the diameter as "%g".
    std::string findNomsz(double diameter, NomSize::Units units) const;
    void standardNames(std::vector<std::string>& names) const;
    const_iterator begin() const { return mStandards.begin(); }
    const_iterator end() const { return mStandards.end(); }
    bool empty() const { return mStandards.empty(); }
    bool loadOnConstruction() const { return mLoad; }

protected:
    // Loads one file and takes its sizes; the result of loadDoc.
    bool getStd(const std::string& fileName, const std::string& key, int resourceId);
    // Loads the file and checks it; a file that does not load is reported (message
    // 2011); then a fixed file falls back to its built-in copy.
    bool loadDoc(XMLDOM::Document& doc, const std::string& path, int resourceId);
    // Takes the sizes of a checked document.
    void extract(const XMLDOM::Document& doc);
    // Every size of the document against the rules; false (message 2010 and the
    // assertion dialog) at the first broken one. fileName is empty for a built-in copy.
    static bool validateStandardsDoc(const std::string& fileName, const XMLDOM::Document& doc);
    // The path of a standards file: the configuration list's value under the key, else
    // the file found on the host's search path, else the install folder's copy.
    static std::string standardsPath(const std::string& fileName, const std::string& key);

private:
    bool mLoad = false;
    std::map<std::string, Standard> mStandards;
};

} // namespace Klvx::StandardThreads
