/*
 * Reads tables of thread sizes from XML documents and answers lookups on them by standard name or
 * by diameter. For one source, a path is resolved, the document is loaded and checked size by
 * size, and its sizes are then sorted into a map of standards keyed by name. Checking and
 * extraction both read a size through the same record, so they apply the same attribute fallbacks.
 * Extraction relies on the check having passed: it does no testing of its own and would turn
 * unreadable numbers into 0. A fixed source that fails to load or to pass is replaced by a copy
 * held as a resource.
 */
#include "feature/hole/StandardThreads.h"

#include "app/TsFwAppl.h"

#include <qit/MPreciseDbl.h>
#include <tsme/TsMeAlert.h>
#include <tsme/TsMeRegistry.h>
#include <tsme/XmlDom.h>
#include <tsrn/TsEdFindFile.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>
#include <win/WinRes.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace Klvx::StandardThreads {

namespace {

// Each match sits two levels below its standard, which is what lets SizeRecord climb by two
// parentNode calls. A change to this path has to be matched there.
constexpr const char* kSizePath = "/StandardSizes/standard/threads/size";
// A size's XML in message 2010 is cut to this length: a damaged file may hold huge texts.
constexpr std::size_t kShownXml = 200;

// The leading decimal number of a text (blanks before it allowed: sign, digits, point,
// exponent; no hexadecimal, infinity or NaN); false when the text does not begin with
// one or it is not finite.
bool leadingNumber(const std::string& text, double& out)
{
    // The cast to unsigned char is needed because isdigit is undefined for negative values, which
    // a plain char holding a non-ASCII byte can give.
    const auto digitAt = [&text](std::size_t k) {
        return k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])) != 0;
    };
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const std::size_t begin = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool digits = false;
    while (digitAt(i))
        ++i, digits = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (digitAt(i))
            ++i, digits = true;
    }
    // Digits may stand on either side of the point, so "5." and ".5" pass, while a lone "." or "+"
    // is refused here.
    if (!digits)
        return false;
    // An exponent is taken only when a digit follows it: "2e3" reads as 2000, but "2em" reads as 2
    // with the rest ignored.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (digitAt(j)) {
            while (digitAt(j))
                ++j;
            i = j;
        }
    }
    // Just the scanned characters reach strtod, which by itself would also take hexadecimal,
    // infinity and NaN. "0x10" therefore reads as 0, and "1/4" as 1.
    const double v = std::strtod(text.substr(begin, i - begin).c_str(), nullptr);
    // A number too large for a double, such as "1e999", comes back from strtod as infinity and is
    // refused; out then keeps its old value.
    if (!std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Gives 0 for an unreadable text, so a caller cannot tell that from a real zero. Sizes from a
// document have passed brokenRule first, which refuses such texts.
double decimalOf(const std::string& text)
{
    double v = 0.0;
    return leadingNumber(text, v) ? v : 0.0;
}

// The leading whole number of a text (as a count of threads); 0 when none.
double integerOf(const std::string& text)
{
    double v = 0.0;
    if (!leadingNumber(text, v))
        return 0.0;
    // The fraction is dropped, not rounded: "11.5" gives 11. A magnitude of 2147483647 or more
    // gives 0, so the result fits a 32-bit count.
    v = std::trunc(v);
    return std::fabs(v) < 2147483647.0 ? v : 0.0;
}

// "%g" keeps six significant digits and drops trailing zeros: 1.50 becomes "1.5" and 0.3125 stays
// "0.3125".
std::string formatG(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The attributes of one size element and its parents, the fallbacks applied.
struct SizeRecord {
    std::string type, name, units, id, pitch, series, fitClass, major, minor, tapDrill;

    explicit SizeRecord(const XMLDOM::Element& size)
    {
        const XMLDOM::Element threads = size.parentNode();
        const XMLDOM::Element standard = threads.parentNode();
        type = threads.getAttribute("type");
        name = standard.getAttribute("name");
        units = standard.getAttribute("units");
        id = size.getAttribute("ID");
        pitch = size.getAttribute("Pitch");
        series = size.getAttribute("Series");
        fitClass = size.getAttribute("FitClass");
        major = size.getAttribute("MajorDia");
        // The Tap attributes are a second choice, read when the plain one is missing or empty. The
        // rules and the stored size therefore see the same diameter.
        if (major.empty())
            major = size.getAttribute("TapMajorDia");
        minor = size.getAttribute("MinorDia");
        if (minor.empty())
            minor = size.getAttribute("TapMinorDia");
        tapDrill = size.getAttribute("TapDrill");
    }
};

// 0 when the size passes, else the number of the first rule it breaks and its text.
int brokenRule(const SizeRecord& r, const char*& why, bool& suspect)
{
    // The order of the rules matters: empty texts are refused before the numbers are parsed, and
    // the numbers are parsed before they are compared. Each return uses the comma operator,
    // setting why first and then returning the rule's number, which validateStandardsDoc prints
    // after "check".
    suspect = false;
    if (r.type != "Internal" && r.type != "External")
        return why = "the thread type is neither Internal nor External", 1;
    if (r.name.empty())
        return why = "the standard has no name", 2;
    if (r.units != "inch" && r.units != "mm")
        return why = "the units are neither inch nor mm", 3;
    if (r.id.empty())
        return why = "the size has no ID", 4;
    if (r.pitch.empty())
        return why = "the size has no Pitch", 5;
    if (r.fitClass.empty())
        return why = "the size has no FitClass", 6;
    if (r.major.empty())
        return why = "the size has no major diameter", 7;
    if (r.minor.empty())
        return why = "the size has no minor diameter", 8;
    double pitch = 0, maj = 0, min = 0, tdd = 0;
    if (!leadingNumber(r.pitch, pitch))
        return why = "the pitch is not a number", 9;
    if (!leadingNumber(r.major, maj))
        return why = "the major diameter is not a number", 10;
    if (!leadingNumber(r.minor, min))
        return why = "the minor diameter is not a number", 11;
    // A missing tap drill takes the minor diameter, which then passes rule 14 as equal. The
    // extract of Standards makes the same substitution when it stores the size.
    if (r.tapDrill.empty())
        tdd = min;
    else if (!leadingNumber(r.tapDrill, tdd))
        return why = "the tap drill diameter is not a number", 12;
    // The margin of 1e-8 works both ways: the major diameter must exceed the minor by more than
    // that, while a tap drill may exceed the minor by up to that much and still pass.
    if (!cimath::gt(maj, min))
        return why = "the major diameter is not larger than the minor diameter", 13;
    if (!cimath::ge(min, tdd))
        return why = "the tap drill diameter is larger than the minor diameter", 14;
    char prefix = 0;
    double dia = 0;
    // Rule 3 has already limited the units to inch and mm, so anything but "mm" means inch here.
    if (!NomSize::extract(r.units == "mm" ? NomSize::kMillimetre : NomSize::kInch, r.id, prefix, dia))
        return why = "the nominal size cannot be read", 15;
    // Either bound suffices, as the tables have always been read; a size outside both
    // is kept, but the document is reported as suspect.
    const bool low = cimath::le(0.9 * maj, dia), high = cimath::le(dia, 1.1 * maj);
    if (!low && !high)
        return why = "the nominal size lies far from the major diameter", 16;
    // With a major diameter of 0.5 the two bounds are 0.45 and 0.55. An id of "0.375" meets the
    // upper bound but not the lower one, so it passes with suspect set.
    suspect = !(low && high);
    return 0;
}

std::string cut(const std::string& xml) { return xml.size() <= kShownXml ? xml : xml.substr(0, kShownXml) + "..."; }

void printMessage(unsigned id, std::initializer_list<std::string> values)
{
    // The filled text goes through "%s" because it can hold XML from a file, where a percent sign
    // would otherwise be taken as a format.
    tsutPrintf("%s", TsFwAppl::fillMessage(TsFwAppl::getMessage(id), values).c_str());
}

// The text of a built-in copy (up to its first NUL); empty when the library has none.
std::string builtInText(int resourceId)
{
    HMODULE lib = TsFwAppl::resourceHandle();
    if (lib == nullptr)
        return std::string();
    // "#" followed by decimal digits is the way FindResource accepts an integer resource id as a
    // string, here "#1900" or "#1901".
    std::string name = "#";
    name += std::to_string(resourceId);
    HRSRC res = FindResourceA(lib, name.c_str(), resourceId == Standards::kEnglishResource ? "XMLINCH" : "XMLMM");
    if (res == nullptr)
        return std::string();
    const DWORD size = SizeofResource(lib, res);
    HGLOBAL data = LoadResource(lib, res);
    const char* bytes = data != nullptr ? static_cast<const char*>(LockResource(data)) : nullptr;
    if (bytes == nullptr)
        return std::string();
    // Resource data need not end in a NUL, so the length comes from SizeofResource. The bytes are
    // copied, and the returned text does not depend on the library staying loaded.
    std::string text(bytes, size);
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    return text;
}

} // namespace

// --- NomSize ------------------------------------------------------------------------

NomSize::NomSize(const std::string& id, const std::string& series, const std::string& fitClass,
                 const std::string& pitch, const std::string& major, const std::string& minor,
                 const std::string& tapDrill, const std::string& units)
    : mId(id), mSeries(series), mFitClass(fitClass), mPitch(series.empty() ? decimalOf(pitch) : integerOf(pitch)),
      mMajor(decimalOf(major)), mMinor(decimalOf(minor)), mTapDrill(decimalOf(tapDrill)),
      mUnits(units == "inch" ? kInch
             : units == "mm" ? kMillimetre
                             : kAnyUnits)
{}

NomSize::NomSize(const std::string& id, const std::string& series, const std::string& fitClass, double pitch,
                 double major, double minor, double tapDrill, Units units)
    : mId(id), mSeries(series), mFitClass(fitClass), mPitch(pitch), mMajor(major), mMinor(minor), mTapDrill(tapDrill),
      mUnits(units)
{}

NomSize::NomSize(const std::string& id, const std::string& series, const std::string& fitClass, double pitch,
                 double major, double minor, double tapDrill, int units)
    : NomSize(id, series, fitClass, pitch, major, minor, tapDrill,
              units == 0   ? kInch
              : units == 1 ? kMillimetre
                           : kAnyUnits)
{}

// The diameters and the pitch are compared exactly, unlike in the search functors, which allow
// 1e-8. Two sizes that match the same functor can still be unequal here.
bool NomSize::operator==(const NomSize& o) const
{
    return mId == o.mId && mSeries == o.mSeries && mFitClass == o.mFitClass && mPitch == o.mPitch &&
           mMajor == o.mMajor && mMinor == o.mMinor && mTapDrill == o.mTapDrill && mUnits == o.mUnits;
}

std::string NomSize::callout() const
{
    if (mSeries.empty())
        return formatG(mPitch);
    // The cast drops a fraction that the constructors taking a double pitch let through; the text
    // constructor has already cut it off.
    return std::to_string(static_cast<long long>(mPitch)) + " " + mSeries;
}

bool NomSize::parseSizeString(const std::string& text, std::string& tail)
{
    const std::size_t d = text.find_first_of("0123456789");
    if (d == std::string::npos)
        return false;
    tail = text.substr(d);
    return true;
}

bool NomSize::extract(Units units, const std::string& id, char& prefix, double& diameter)
{
    // The whole id is tried as a number first, so a plain "1/4" is accepted before the
    // unit-specific forms are considered. On failure diameter is left unchanged, but prefix may
    // already hold the id's first character.
    const MPreciseDbl plain(id);
    if (plain.isNumber()) {
        prefix = ' ';
        diameter = plain.value();
        return true;
    }
    if (id.empty())
        return false;
    prefix = id[0];
    if (units == kInch) {
        // The numbered sizes: diameter 0.060 + 0.013 n.
        static const double kNumbered[13] = {0.060, 0.073, 0.086, 0.099, 0.112, 0.125, 0.138,
                                             -1,    0.164, -1,    0.190, -1,    0.216};
        // At most two digits may follow the "#", so atoi cannot overflow and n is checked against
        // 12 before it indexes the table. The -1 entries mark numbers without a size: "#10" gives
        // 0.190, "#7" is refused.
        if (id[0] != '#' || id.size() < 2 || id.size() > 3 ||
            id.find_first_not_of("0123456789", 1) != std::string::npos)
            return false;
        const int n = std::atoi(id.c_str() + 1);
        if (n < 0 || n > 12 || kNumbered[n] < 0)
            return false;
        diameter = kNumbered[n];
        return true;
    }
    double v = 0.0;
    // "M10x1.25" is read from "10x1.25" and gives 10. "MJ10" leaves "J10", which has no leading
    // number, so the search for the first digit below supplies "10".
    if (leadingNumber(id.substr(1), v)) {
        diameter = v;
        return true;
    }
    std::string tail;
    if (!parseSizeString(id, tail) || !leadingNumber(tail, v))
        return false;
    diameter = v;
    return true;
}

// --- Standards ----------------------------------------------------------------------

Standards::Standards(bool loadNow) : mLoad(loadNow)
{
    if (loadNow)
        load();
}

Standards::~Standards() { mStandards.clear(); }

bool Standards::load()
{
    mStandards.clear();
    bool any = getStd(kEnglishFile, "English", kEnglishResource);
    // getStd stands to the left of the "or" so that it runs even when an earlier file was taken;
    // the other way round, short-circuiting would skip it.
    any = getStd(kMetricFile, "Metric", kMetricResource) || any;
    std::vector<std::string> keys;
    if (TsMeRegistry::config(kConfigList).valueNames(keys)) {
        // The two fixed keys were handled above and would otherwise add their sizes twice. The
        // remaining keys come with no file name and no resource, so their path can come only from
        // the configuration value.
        for (const std::string& key : keys)
            if (key != "English" && key != "Metric")
                any = getStd("", key, 0) || any;
    }
    return any;
}

// The pointer leads into the map. It stays good while standards are added, but load() empties the
// map and leaves it dangling.
const Standard* Standards::findStandard(const std::string& name) const
{
    const auto it = mStandards.find(name);
    return it == mStandards.end() ? nullptr : &it->second;
}

std::string Standards::findNomsz(double diameter, NomSize::Units units) const
{
    // The map runs in order of standard name, so when several standards hold the diameter, the one
    // whose name sorts first supplies the id.
    for (const auto& [name, standard] : mStandards) {
        if ((units == NomSize::kInch && standard.isMetric()) || (units == NomSize::kMillimetre && !standard.isMetric()))
            continue;
        // Both bounds are given on purpose: the one-argument form would accept major diameters
        // from 0.8 of the value upwards.
        const NomSize::MajorDia_match match(diameter, diameter);
        for (auto it = standard.internal_begin(); it != standard.internal_end(); ++it)
            if (match(*it))
                return it->id();
    }
    return formatG(diameter);
}

// Names are appended in sorted order; what the vector already holds is kept.
void Standards::standardNames(std::vector<std::string>& names) const
{
    for (const auto& entry : mStandards)
        names.push_back(entry.first);
}

bool Standards::getStd(const std::string& fileName, const std::string& key, int resourceId)
{
    XMLDOM::Document doc;
    // Loading must be finished when load returns, because the document is checked and read
    // straight afterwards.
    doc.setAsync(false);
    const bool ok = loadDoc(doc, standardsPath(fileName, key), resourceId);
    if (ok)
        extract(doc);
    return ok;
}

bool Standards::loadDoc(XMLDOM::Document& doc, const std::string& path, int resourceId)
{
    // There are two ways to the built-in copy: a file that does not load and one that loads but
    // breaks a rule. The copy is read into the same document object and has to pass the same
    // rules.
    if (doc.load(path)) {
        if (validateStandardsDoc(path, doc))
            return true;
    } else {
        printMessage(2011, {path});
        tsutPrintf("\n");
    }
    if (resourceId == 0)
        return false;
    const std::string text = builtInText(resourceId);
    if (text.empty() || !doc.loadXML(text.c_str()))
        return false;
    return validateStandardsDoc(std::string(), doc);
}

bool Standards::validateStandardsDoc(const std::string& fileName, const XMLDOM::Document& doc)
{
    const XMLDOM::NodeList sizes = doc.selectNodes(kSizePath);
    bool reported = false;
    // A document without size elements passes, as there is nothing to break a rule; extraction
    // then adds no standard, yet the file counts as taken.
    for (int i = 0; i < sizes.length(); ++i) {
        const XMLDOM::Element size = sizes.item(i);
        const SizeRecord r(size);
        const char* why = "";
        bool suspect = false;
        if (const int rule = brokenRule(r, why, suspect); rule != 0) {
            printMessage(2010, {fileName, rule == 1 ? cut(r.type) : cut(size.getXML())});
            const std::string text = "check " + std::to_string(rule) + ": " + why;
            TsMe::assertDlg("StandardThreads", __LINE__, text.c_str());
            return false;
        }
        // A suspect size does not stop the check. The message is given for the first one in the
        // document and not repeated for later ones.
        if (suspect && !reported) {
            reported = true;
            printMessage(2016, {fileName, cut(r.id)});
        }
    }
    return true;
}

void Standards::extract(const XMLDOM::Document& doc)
{
    const XMLDOM::NodeList sizes = doc.selectNodes(kSizePath);
    for (int i = 0; i < sizes.length(); ++i) {
        const SizeRecord r(sizes.item(i));
        const NomSize size(r.id, r.series, r.fitClass, r.pitch, r.major, r.minor,
                           r.tapDrill.empty() ? r.minor : r.tapDrill, r.units);
        // Standards are joined by name, also across files: a second file using a known name adds
        // to its sizes, and the metric flag stays as the first size set it. Sizes keep document
        // order, and duplicates are kept too.
        auto it = mStandards.find(r.name);
        if (it == mStandards.end())
            it = mStandards.emplace(r.name, Standard(r.name, r.units == "mm")).first;
        (r.type == "Internal" ? it->second.mInternal : it->second.mExternal).push_back(size);
    }
}

std::string Standards::standardsPath(const std::string& fileName, const std::string& key)
{
    std::string path;
    // A configured value is returned as it stands, without looking whether the file exists, and it
    // takes precedence over the other places.
    if (TsMeRegistry::config(kConfigList).get(key.c_str(), path))
        return path;
    if (fileName.empty())
        return std::string();
    std::vector<char> found(512, '\0');
    if (tsedFindFile(fileName.c_str(), found.data(), static_cast<int>(found.size())) == TSRT_NORM)
        return found.data();
    // The install folder's copy: beside the running program, in tsrnm/.
    char program[4096] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    return (std::filesystem::path(program).parent_path() / "tsrnm" / fileName).string();
}

} // namespace Klvx::StandardThreads
