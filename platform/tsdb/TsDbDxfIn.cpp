/*
 * Reads the entities of a DXF text file into model space. The text is cut into code and value
 * pairs, the pairs of the ENTITIES section are grouped into entities with typed items, and each
 * entity is created by class, appended and filled through an in-memory filer. A POLYLINE takes the
 * VERTEX entities after it, up to SEQEND. Model space is opened only after the whole text has been
 * parsed. From then on a faulty entity is noted in m_problems and left out, while the call still
 * answers eOk.
 */
#include <tsdb/TsDbDxfIn.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDatabaseImpl.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDb2dPolyline.h>
#include <tsdb/entities/TsDb2dVertex.h>
#include <tsdb/entities/TsDb3dPolyline.h>
#include <tsdb/entities/TsDb3dPolylineVertex.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsdb/entities/TsDbFaceRecord.h>
#include <tsdb/entities/TsDbPolyFaceMesh.h>
#include <tsdb/entities/TsDbPolyFaceMeshVertex.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// 64 shifted left by 20 is 67108864 bytes. The whole file is held in memory, so this bounds the
// allocation.
constexpr std::uintmax_t kMaxDxfBytes = std::uintmax_t(64) << 20;

// One entity as read: its name, its groups (points joined), the line it starts on,
// and why it cannot be made (empty when it can).
struct DxfEntity {
    std::string name;
    std::vector<TsResBufItem> items;
    int line = 0;
    std::string bad;
};

// Names the codes of the x coordinate only; entitiesOf fetches y and z itself. Some of these codes
// also lie in the real ranges below, so this test has to come first: 210 would otherwise become a
// lone number.
bool isPointCode(int c)
{
    return (c >= 10 && c <= 18) || c == 110 || c == 111 || c == 112 || c == 210 || (c >= 1010 && c <= 1013);
}
bool isRealCode(int c)
{
    return (c >= 38 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) || (c >= 460 && c <= 469) ||
           (c >= 1010 && c <= 1059);
}
bool isIntCode(int c)
{
    return (c >= 60 && c <= 99) || (c >= 160 && c <= 179) || (c >= 270 && c <= 289) || (c >= 370 && c <= 389) ||
           (c >= 400 && c <= 409) || (c >= 420 && c <= 429) || (c >= 440 && c <= 459) || (c >= 1060 && c <= 1071);
}

// Allows leading white space, which strtod skips, and trailing blanks or tabs, but no other text
// and no empty value. 1e999 still succeeds as an infinity, and so do inf and nan, so callers test
// isfinite themselves.
bool parseReal(const std::string& text, double& v)
{
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    v = std::strtod(s, &end);
    while (end != nullptr && (*end == ' ' || *end == '\t'))
        ++end;
    return end != s && end != nullptr && *end == '\0';
}

// The groups of the file: pairs of a code line and a value line.
bool readPairs(const std::string& text, std::vector<std::pair<int, std::string>>& pairs, std::string& why)
{
    std::istringstream in(text);
    std::string codeLine, value;
    int line = 0;
    while (std::getline(in, codeLine)) {
        ++line;
        // The file is read as binary, so lines ending in CR LF still carry the CR.
        if (!codeLine.empty() && codeLine.back() == '\r')
            codeLine.pop_back();
        // An odd number of lines leaves the last code without its value and fails the whole file.
        if (!std::getline(in, value)) {
            why = "group code at line " + std::to_string(line) + " has no value";
            return false;
        }
        ++line;
        if (!value.empty() && value.back() == '\r')
            value.pop_back();
        char* end = nullptr;
        const long code = std::strtol(codeLine.c_str(), &end, 10);
        while (end != nullptr && *end == ' ')
            ++end;
        // strtol saturates on overflow, so an overlong number fails the range test. The value line
        // is already counted, hence line - 1 in the message.
        if (end == codeLine.c_str() || *end != '\0' || code < -5 || code > 1071) {
            why = "line " + std::to_string(line - 1) + " is not a group code";
            return false;
        }
        pairs.emplace_back(static_cast<int>(code), value);
    }
    return true;
}

// The entities of the ENTITIES section.
std::vector<DxfEntity> entitiesOf(const std::vector<std::pair<int, std::string>>& pairs)
{
    std::vector<DxfEntity> out;
    bool inEntities = false;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto& [code, value] = pairs[i];
        const int line = static_cast<int>(2 * i + 1);
        if (code == 0 && value == "SECTION") {
            // The section's name is in the next pair, so it is looked up ahead. A section of
            // another name switches collecting off.
            inEntities = i + 1 < pairs.size() && pairs[i + 1].first == 2 && pairs[i + 1].second == "ENTITIES";
            continue;
        }
        if (!inEntities)
            continue;
        if (code == 0) {
            if (value == "ENDSEC") {
                inEntities = false;
                continue;
            }
            out.push_back({value, {}, line, {}});
            continue;
        }
        // Groups ahead of the first entity, such as the section's own name, have no entity to go
        // to.
        if (out.empty())
            continue;
        DxfEntity& e = out.back();
        double v = 0;
        if (isPointCode(code)) {
            // x, then y (code + 10) and an optional z (code + 20).
            double p[3] = {0, 0, 0};
            bool ok = parseReal(value, p[0]);
            // Code 11 takes a following 21 and then 31, and i moves along so that they are not
            // read again. Without the 21 the loop ends at once, and y and z stay 0.
            for (int k = 1; k <= 2 && i + 1 < pairs.size() && pairs[i + 1].first == code + 10 * k; ++k) {
                ++i;
                ok = parseReal(pairs[i].second, p[k]) && ok;
            }
            // Only the first fault of an entity is kept as its reason. The item is still added,
            // because the caller leaves out an entity whose bad is not empty.
            if (!ok && e.bad.empty())
                e.bad = "point " + std::to_string(code) + " at line " + std::to_string(line) + " is not a number";
            else if (!(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) && e.bad.empty())
                e.bad = "point " + std::to_string(code) + " at line " + std::to_string(line) + " is not finite";
            e.items.emplace_back(static_cast<short>(code), TsGePoint3d(p[0], p[1], p[2]));
        } else if (isRealCode(code)) {
            if (!parseReal(value, v) && e.bad.empty())
                e.bad = "group " + std::to_string(code) + " at line " + std::to_string(line + 1) + " is not a number";
            else if (!std::isfinite(v) && e.bad.empty())
                e.bad = "group " + std::to_string(code) + " at line " + std::to_string(line + 1) + " is not finite";
            e.items.emplace_back(static_cast<short>(code), v);
        } else if (isIntCode(code)) {
            char* end = nullptr;
            const long long n = std::strtoll(value.c_str(), &end, 10);
            if ((end == value.c_str() || *end != '\0') && e.bad.empty())
                e.bad = "group " + std::to_string(code) + " at line " + std::to_string(line + 1) + " is not an integer";
            e.items.emplace_back(static_cast<short>(code), static_cast<std::int64_t>(n));
        } else if (code == 5 || code == 105 || (code >= 320 && code <= 369)) {
            // Handles and references of the file are its own: not carried over.
        } else {
            e.items.emplace_back(static_cast<short>(code), value);
        }
    }
    return out;
}

// The first group 70 counts; an entity without one has flags 0, which makes a POLYLINE
// two-dimensional.
std::int64_t flagsOf(const DxfEntity& e)
{
    for (const TsResBufItem& item : e.items)
        if (item.code == 70)
            return item.asInt();
    return 0;
}

// The object reads from its own copy of the items. The entity name is not among them, since the
// code 0 pair only starts the entity.
Tsrn::ErrorStatus feed(TsDbObject* obj, const DxfEntity& e)
{
    TsDbDxfFiler filer(TsDb::kBagFiler, obj->database());
    filer.setItems(e.items);
    return obj->dxfInFields(&filer);
}

void problem(TsDbDatabase* db, const DxfEntity& e, const std::string& why)
{
    db->impl()->m_problems.push_back(
        {TsDbHandle(), e.name, e.name + " at line " + std::to_string(e.line) + " left out: " + why});
}

// The vertices after a POLYLINE, up to its SEQEND, into the polyline (open for write).
Tsrn::ErrorStatus appendVertices(TsDbEntity* poly, const std::vector<DxfEntity>& all, std::size_t& i)
{
    // On entry i is the polyline itself and each pass looks one ahead, so on success i ends at the
    // last entity used. On failure it stays before the bad vertex, and the caller moves it on.
    for (; i + 1 < all.size() && all[i + 1].name == "VERTEX"; ++i) {
        const DxfEntity& v = all[i + 1];
        const std::int64_t f = flagsOf(v);
        Tsrn::ErrorStatus es = Tsrn::eOk;
        if (auto* mesh = TsDbPolyFaceMesh::cast(poly)) {
            // Bit 64 separates vertices from faces: flags 192 contain it and make a vertex, flags
            // 128 do not and make a face record.
            if ((f & 64) != 0) {
                auto* vertex = new TsDbPolyFaceMeshVertex;
                es = feed(vertex, v);
                es = es == Tsrn::eOk ? mesh->appendVertex(vertex) : es;
                // Until the append succeeds the new object belongs to this function and is
                // deleted; afterwards the mesh has it and it is only closed. The other branches
                // follow the same rule.
                if (es != Tsrn::eOk)
                    delete vertex;
                else
                    vertex->close();
            } else {
                auto* face = new TsDbFaceRecord;
                es = feed(face, v);
                es = es == Tsrn::eOk ? mesh->appendFaceRecord(face) : es;
                if (es != Tsrn::eOk)
                    delete face;
                else
                    face->close();
            }
        } else if (auto* p3 = TsDb3dPolyline::cast(poly)) {
            auto* vertex = new TsDb3dPolylineVertex;
            es = feed(vertex, v);
            es = es == Tsrn::eOk ? p3->appendVertex(vertex) : es;
            if (es != Tsrn::eOk)
                delete vertex;
            else
                vertex->close();
        } else if (auto* p2 = TsDb2dPolyline::cast(poly)) {
            auto* vertex = new TsDb2dVertex;
            es = feed(vertex, v);
            es = es == Tsrn::eOk ? p2->appendVertex(vertex) : es;
            if (es != Tsrn::eOk)
                delete vertex;
            else
                vertex->close();
        }
        if (es != Tsrn::eOk)
            return es;
    }
    // SEQEND is consumed when present, but a polyline that ends without one is accepted.
    if (i + 1 < all.size() && all[i + 1].name == "SEQEND")
        ++i;
    return Tsrn::eOk;
}

} // namespace

Tsrn::ErrorStatus tsdbReadDxfFile(TsDbDatabase* db, const std::string& fileName, std::string& why)
{
    if (db == nullptr)
        return Tsrn::eNullObjectPointer;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        why = "cannot read " + fileName;
        return Tsrn::eFileAccessErr;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg answers -1 when the size cannot be found, so the sign is tested before the unsigned
    // comparison.
    if (size < 0 || static_cast<std::uintmax_t>(size) > kMaxDxfBytes) {
        why = fileName + " is larger than a DXF file the host reads";
        return Tsrn::eInvalidInput;
    }
    in.seekg(0);
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), size);
    // The string was filled with zero bytes, so this refuses a short read as well as binary
    // content.
    if (text.find('\0') != std::string::npos) {
        why = fileName + " is not DXF text";
        return Tsrn::eInvalidInput;
    }
    std::vector<std::pair<int, std::string>> pairs;
    if (!readPairs(text, pairs, why)) {
        why = fileName + " is not DXF text: " + why;
        return Tsrn::eInvalidInput;
    }
    const std::vector<DxfEntity> all = entitiesOf(pairs);
    TsDbBlockTableRecord* ms = nullptr;
    Tsrn::ErrorStatus es = tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite);
    if (es != Tsrn::eOk) {
        why = "cannot open model space";
        return es;
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        const DxfEntity& e = all[i];
        // Vertices of a polyline are skipped together with it, so one that arrives here stands
        // alone.
        if (e.name == "VERTEX" || e.name == "SEQEND") {
            problem(db, e, "it belongs to no POLYLINE");
            continue;
        }
        if (e.name == "INSERT" || e.name == "DIMENSION") {
            // Blocks are not read, so a reference to one would name nothing.
            problem(db, e, "its block is not read");
            continue;
        }
        // A polyline with a bad vertex is left out whole.
        std::string bad = e.bad;
        // Looks ahead over the polyline's vertices before anything is created, so their faults are
        // known in time. For a POLYLINE at 4 with vertices 5 and 6 and SEQEND 7, last becomes 7.
        std::size_t last = i;
        if (e.name == "POLYLINE") {
            while (last + 1 < all.size() && (all[last + 1].name == "VERTEX" || all[last + 1].name == "SEQEND")) {
                ++last;
                if (bad.empty() && !all[last].bad.empty())
                    bad = "a vertex's " + all[last].bad;
                if (all[last].name == "SEQEND")
                    break;
            }
        }
        TsDbEntity* entity = nullptr;
        if (bad.empty()) {
            const TsRxClass* cls = nullptr;
            if (e.name == "POLYLINE") {
                const std::int64_t f = flagsOf(e);
                // Bit 64 is tested before bit 8. Flags 9 lack 64 but contain 8 and give a 3D
                // polyline; flags 1 contain neither and give a 2D one.
                cls = (f & 64) != 0  ? TsDbPolyFaceMesh::desc()
                      : (f & 8) != 0 ? TsDb3dPolyline::desc()
                                     : TsDb2dPolyline::desc();
            } else {
                cls = tsrxClassByDxfName(e.name.c_str());
            }
            TsRxObject* made = cls != nullptr ? cls->create() : nullptr;
            entity = TsDbEntity::cast(made);
            // A class may make something that is not an entity; that object is still owned here
            // and has to be freed. Deleting null does nothing.
            if (entity == nullptr) {
                delete made;
                bad = "the host has no entity of that kind";
            }
        }
        if (!bad.empty()) {
            problem(db, e, bad);
            // Skips the vertices too, which would otherwise each be reported as belonging to no
            // POLYLINE.
            i = last;
            continue;
        }
        TsDbObjectId id;
        // The entity joins the block before its fields are read. Only if this step fails is it
        // still ours to delete; later failures have to erase it instead.
        es = ms->appendTsDbEntity(id, entity);
        if (es != Tsrn::eOk) {
            delete entity;
            problem(db, e, Tsrn::errorStatusText(es));
            i = last;
            continue;
        }
        es = feed(entity, e);
        if (es == Tsrn::eOk && e.name == "POLYLINE")
            es = appendVertices(entity, all, i);
        // After a failed feed or vertex, i is still short of the polyline's end, so it is raised
        // to last to pass the rest.
        i = std::max(i, last);
        if (es != Tsrn::eOk) {
            problem(db, e, Tsrn::errorStatusText(es));
            // Takes the partly filled entity out of the drawing again; it is still open and is
            // closed below like the good ones.
            entity->erase();
        }
        entity->close();
    }
    ms->close();
    return Tsrn::eOk;
}
