/*
 * Serialises fields into one growing byte buffer and reads them back through the same position, in
 * the machine's own byte order. Typed calls end in writeRaw and readRaw, which leave errors and
 * overwriting to the slow versions here. Plain values carry no type tag, so a reader must ask for
 * the same fields in the writer's order. The first failure stays in m_status and later transfers
 * are refused until it is reset. Ids also pass through encodeId and decodeId and are noted in
 * m_refs, from which the clone filer works out what to follow.
 */
#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <tsdb/TsDbDatabaseImpl.h>
#include <tsdb/TsDbDwgFiler.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsDbDwgFiler, TsRxObject);
TSRX_NO_CONS_DEFINE_MEMBERS(TsDbDeepCloneFiler, TsDbDwgFiler);

namespace {
constexpr std::size_t kIdBytes = 9; // kind byte and 64-bit value
} // namespace

TsDbDwgFiler::TsDbDwgFiler(TsDb::FilerType type, TsDbDatabase* db) : m_type(type), m_db(db) {}

TsDbDwgFiler::~TsDbDwgFiler() = default;

Tsrn::ErrorStatus TsDbDwgFiler::seek(std::int64_t offset, int method)
{
    // A method other than 0 or 1 counts from the end: offset -9 with method 2 in a 20-byte buffer
    // gives 11.
    std::int64_t base = method == 0 ? 0 : (method == 1 ? std::int64_t(m_pos) : std::int64_t(m_buf.size()));
    std::int64_t target = base + offset;
    // The end itself is allowed, as that is where appending goes on. Keeping m_pos within the size
    // matters because the reads compute size minus m_pos unsigned. A refused seek changes neither
    // position nor status.
    if (target < 0 || target > std::int64_t(m_buf.size()))
        return Tsrn::eInvalidIndex;
    m_pos = std::size_t(target);
    return Tsrn::eOk;
}

void TsDbDwgFiler::setBuffer(std::vector<std::uint8_t> bytes)
{
    m_buf = std::move(bytes);
    // An old position could lie beyond the new bytes. The references noted so far stay, unlike in
    // clear().
    m_pos = 0;
    m_status = Tsrn::eOk;
}

void TsDbDwgFiler::clear()
{
    m_buf.clear();
    m_pos = 0;
    m_status = Tsrn::eOk;
    m_refs.clear();
}

// Handles a filer in error and a position before the end. Writing 4 bytes at position 10 of a
// 12-byte buffer grows it to 14, replacing two bytes and adding two.
Tsrn::ErrorStatus TsDbDwgFiler::writeRawSlow(const void* p, std::size_t n)
{
    if (m_status != Tsrn::eOk)
        return m_status;
    // Writing in the middle overwrites, as a rewound filer does.
    if (m_pos + n > m_buf.size())
        m_buf.resize(m_pos + n);
    if (n != 0)
        std::memcpy(m_buf.data() + m_pos, p, n);
    m_pos += n;
    return Tsrn::eOk;
}

// A failed read zeroes the whole target, so callers get a defined value even if they check the
// status late.
Tsrn::ErrorStatus TsDbDwgFiler::readRawSlow(void* p, std::size_t n)
{
    if (m_status != Tsrn::eOk) {
        std::memset(p, 0, n);
        return m_status;
    }
    // Compared as a remainder so that a huge n cannot overflow a sum. With 12 bytes and position
    // 8, a request for 8 exceeds the 4 left: nothing is delivered, and the position moves to the
    // end.
    if (n > m_buf.size() - m_pos) {
        std::memset(p, 0, n);
        m_pos = m_buf.size();
        m_status = Tsrn::eEndOfFile;
        return m_status;
    }
    if (n != 0)
        std::memcpy(p, m_buf.data() + m_pos, n);
    m_pos += n;
    return Tsrn::eOk;
}

// The stub's address is the value, so it means something only while that stub exists in this
// process. An override has to change decodeId to match.
std::uint64_t TsDbDwgFiler::encodeId(const TsDbObjectId& id, TsDb::ReferenceType)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(id.stub()));
}

TsDbObjectId TsDbDwgFiler::decodeId(std::uint64_t value, TsDb::ReferenceType)
{
    return TsDbObjectId(reinterpret_cast<TsDbStub*>(static_cast<std::uintptr_t>(value)));
}

Tsrn::ErrorStatus TsDbDwgFiler::writeId(const TsDbObjectId& id, TsDb::ReferenceType type)
{
    // The kind byte and the 64-bit value, appended at once.
    std::uint8_t bytes[kIdBytes];
    bytes[0] = std::uint8_t(type);
    // Zero is reserved for the null id and bypasses encodeId; readId likewise turns 0 into null
    // without calling decodeId.
    const std::uint64_t v = id.isNull() ? 0 : encodeId(id, type);
    std::memcpy(bytes + 1, &v, 8);
    Tsrn::ErrorStatus es = writeRaw(bytes, kIdBytes);
    // Noted only once the bytes are stored, so a refused write leaves no reference behind.
    if (es == Tsrn::eOk && !id.isNull())
        m_refs.push_back({type, id});
    return es;
}

Tsrn::ErrorStatus TsDbDwgFiler::readId(TsDbObjectId* id)
{
    std::uint8_t t = 0;
    std::uint64_t v = 0;
    // The result can be ignored: a failure here stays in m_status and makes the next read fail
    // too.
    readRaw(&t, 1);
    Tsrn::ErrorStatus es = readRaw(&v, 8);
    // A null target skips the reference: its 9 bytes are consumed, but the kind is not checked and
    // nothing is noted.
    if (id == nullptr)
        return es;
    // Kinds run from 0 to 3. A larger byte puts the filer itself in error, because the position is
    // probably out of step with the fields.
    if (es != Tsrn::eOk || t > 3) {
        id->setNull();
        if (es == Tsrn::eOk)
            m_status = es = Tsrn::eInvalidData;
        return es;
    }
    *id = v == 0 ? TsDbObjectId() : decodeId(v, TsDb::ReferenceType(t));
    // decodeId may translate a stored value to null; such a reference is not noted.
    if (!id->isNull())
        m_refs.push_back({TsDb::ReferenceType(t), *id});
    return m_status;
}

// The value goes through a zeroed temporary, so a null v still moves past the field and a failure
// yields 0. Exactly sizeof(Type) bytes are used, so writer and reader must agree on the width.
#define TSDB_READ_POD(Name, Type)                                                                                  \
    Tsrn::ErrorStatus TsDbDwgFiler::Name(Type* v)                                                                  \
    {                                                                                                              \
        Type tmp{};                                                                                                \
        Tsrn::ErrorStatus es = readRaw(&tmp, sizeof tmp);                                                          \
        if (v != nullptr)                                                                                          \
            *v = tmp;                                                                                              \
        return es;                                                                                                 \
    }
#define TSDB_WRITE_POD(Name, Type)                                                                                 \
    Tsrn::ErrorStatus TsDbDwgFiler::Name(Type v) { return writeRaw(&v, sizeof v); }

TSDB_READ_POD(readInt8, std::int8_t)
TSDB_READ_POD(readUInt8, std::uint8_t)
TSDB_READ_POD(readInt16, std::int16_t)
TSDB_READ_POD(readUInt16, std::uint16_t)
TSDB_READ_POD(readInt32, std::int32_t)
TSDB_READ_POD(readUInt32, std::uint32_t)
TSDB_READ_POD(readInt64, std::int64_t)
TSDB_READ_POD(readUInt64, std::uint64_t)
TSDB_READ_POD(readDouble, double)
TSDB_READ_POD(readBoolean, std::int32_t)
TSDB_WRITE_POD(writeInt8, std::int8_t)
TSDB_WRITE_POD(writeUInt8, std::uint8_t)
TSDB_WRITE_POD(writeInt16, std::int16_t)
TSDB_WRITE_POD(writeUInt16, std::uint16_t)
TSDB_WRITE_POD(writeInt32, std::int32_t)
TSDB_WRITE_POD(writeUInt32, std::uint32_t)
TSDB_WRITE_POD(writeInt64, std::int64_t)
TSDB_WRITE_POD(writeUInt64, std::uint64_t)
TSDB_WRITE_POD(writeDouble, double)
TSDB_WRITE_POD(writeBoolean, std::int32_t)

Tsrn::ErrorStatus TsDbDwgFiler::readBool(bool* v)
{
    // One byte, whereas readBoolean takes four; the two are not interchangeable. A byte other than
    // 0 counts as true.
    std::uint8_t b = 0;
    Tsrn::ErrorStatus es = readRaw(&b, 1);
    if (v != nullptr)
        *v = b != 0;
    return es;
}

Tsrn::ErrorStatus TsDbDwgFiler::writeBool(bool v)
{
    std::uint8_t b = v ? 1 : 0;
    return writeRaw(&b, 1);
}

namespace {

// Points and vectors travel as their coordinates, doubles in order.
template <class T>
constexpr std::uint32_t kCoords = requires(T t) { t.z; } ? 3 : 2;

// The type decides the size at compile time: 16 bytes for two coordinates, 24 for three. On
// failure readBytes zeroes them, so the result is the origin or a zero vector.
template <class T>
Tsrn::ErrorStatus readCoords(TsDbDwgFiler& f, T* v)
{
    double c[3] = {0, 0, 0};
    Tsrn::ErrorStatus es = f.readBytes(c, kCoords<T> * sizeof(double));
    if (v != nullptr) {
        if constexpr (kCoords<T> == 3)
            *v = T(c[0], c[1], c[2]);
        else
            *v = T(c[0], c[1]);
    }
    return es;
}

template <class T>
Tsrn::ErrorStatus writeCoords(TsDbDwgFiler& f, const T& v)
{
    double c[3] = {v.x, v.y, 0};
    // Must be decided at compile time, since the two-dimensional types have no z to name.
    if constexpr (kCoords<T> == 3)
        c[2] = v.z;
    return f.writeBytes(c, kCoords<T> * sizeof(double));
}

} // namespace

Tsrn::ErrorStatus TsDbDwgFiler::readPoint2d(TsGePoint2d* v) { return readCoords(*this, v); }
Tsrn::ErrorStatus TsDbDwgFiler::readPoint3d(TsGePoint3d* v) { return readCoords(*this, v); }
Tsrn::ErrorStatus TsDbDwgFiler::readVector2d(TsGeVector2d* v) { return readCoords(*this, v); }
Tsrn::ErrorStatus TsDbDwgFiler::readVector3d(TsGeVector3d* v) { return readCoords(*this, v); }
Tsrn::ErrorStatus TsDbDwgFiler::writePoint2d(const TsGePoint2d& v) { return writeCoords(*this, v); }
Tsrn::ErrorStatus TsDbDwgFiler::writePoint3d(const TsGePoint3d& v) { return writeCoords(*this, v); }
Tsrn::ErrorStatus TsDbDwgFiler::writeVector2d(const TsGeVector2d& v) { return writeCoords(*this, v); }
Tsrn::ErrorStatus TsDbDwgFiler::writeVector3d(const TsGeVector3d& v) { return writeCoords(*this, v); }

// Hands out a pointer into m_buf instead of a copy. It is valid only until the buffer changes, so
// callers copy the bytes before writing or replacing anything.
Tsrn::ErrorStatus TsDbDwgFiler::readLengthPrefixed(const std::uint8_t*& data, std::uint32_t& n)
{
    data = nullptr;
    n = 0;
    Tsrn::ErrorStatus es = readRaw(&n, 4);
    // Checked before the length is used: a length of 1000 with 40 bytes left fails here, before a
    // caller allocates for it.
    if (es == Tsrn::eOk && n > m_buf.size() - m_pos) {
        // A length beyond the data is damage, not a huge value.
        m_pos = m_buf.size();
        m_status = es = Tsrn::eEndOfFile;
    }
    if (es != Tsrn::eOk) {
        n = 0;
        return es;
    }
    data = m_buf.data() + m_pos;
    m_pos += n;
    return es;
}

Tsrn::ErrorStatus TsDbDwgFiler::readString(std::string* v)
{
    const std::uint8_t* data = nullptr;
    std::uint32_t n = 0;
    Tsrn::ErrorStatus es = readLengthPrefixed(data, n);
    // Built from the length, so zero bytes inside the text survive.
    if (v != nullptr)
        *v = n != 0 ? std::string(reinterpret_cast<const char*>(data), n) : std::string();
    return es;
}

Tsrn::ErrorStatus TsDbDwgFiler::writeString(const std::string& v)
{
    // Text has the same layout as a binary chunk: a 4-byte length and the bytes, without a
    // terminator.
    return writeBinaryChunk(v.data(), std::uint32_t(v.size()));
}

Tsrn::ErrorStatus TsDbDwgFiler::writeString(const char* v) { return writeString(std::string(v != nullptr ? v : "")); }

Tsrn::ErrorStatus TsDbDwgFiler::readBytes(void* buf, std::uint32_t count) { return readRaw(buf, count); }

Tsrn::ErrorStatus TsDbDwgFiler::writeBytes(const void* buf, std::uint32_t count) { return writeRaw(buf, count); }

Tsrn::ErrorStatus TsDbDwgFiler::readBinaryChunk(std::vector<std::uint8_t>* v)
{
    const std::uint8_t* data = nullptr;
    std::uint32_t n = 0;
    Tsrn::ErrorStatus es = readLengthPrefixed(data, n);
    // After a failure data is null and n is 0, an empty range, so the target ends up empty.
    if (v != nullptr)
        v->assign(data, data + n);
    return es;
}

Tsrn::ErrorStatus TsDbDwgFiler::writeBinaryChunk(const void* buf, std::uint32_t count)
{
    // If the length is refused, the sticky status refuses the bytes as well, so the second result
    // speaks for both.
    writeRaw(&count, 4);
    return writeRaw(buf, count);
}

Tsrn::ErrorStatus TsDbDwgFiler::readDbHandle(TsDbHandle* v)
{
    std::uint64_t h = 0;
    Tsrn::ErrorStatus es = readRaw(&h, 8);
    if (v != nullptr)
        *v = TsDbHandle(h);
    return es;
}

Tsrn::ErrorStatus TsDbDwgFiler::writeDbHandle(const TsDbHandle& v)
{
    std::uint64_t h = v.value();
    return writeRaw(&h, 8);
}

// The typed readers differ only in their parameter: readId takes the kind from the data and does
// not compare it with the one asked for.
Tsrn::ErrorStatus TsDbDwgFiler::readHardOwnershipId(TsDbHardOwnershipId* id) { return readId(id); }
Tsrn::ErrorStatus TsDbDwgFiler::readSoftOwnershipId(TsDbSoftOwnershipId* id) { return readId(id); }
Tsrn::ErrorStatus TsDbDwgFiler::readHardPointerId(TsDbHardPointerId* id) { return readId(id); }
Tsrn::ErrorStatus TsDbDwgFiler::readSoftPointerId(TsDbSoftPointerId* id) { return readId(id); }
Tsrn::ErrorStatus TsDbDwgFiler::readObjectId(TsDbObjectId* id) { return readId(id); }

Tsrn::ErrorStatus TsDbDwgFiler::writeHardOwnershipId(const TsDbObjectId& id) { return writeId(id, TsDb::kHardOwnershipRef); }
Tsrn::ErrorStatus TsDbDwgFiler::writeSoftOwnershipId(const TsDbObjectId& id) { return writeId(id, TsDb::kSoftOwnershipRef); }
Tsrn::ErrorStatus TsDbDwgFiler::writeHardPointerId(const TsDbObjectId& id) { return writeId(id, TsDb::kHardPointerRef); }
Tsrn::ErrorStatus TsDbDwgFiler::writeSoftPointerId(const TsDbObjectId& id) { return writeId(id, TsDb::kSoftPointerRef); }

Tsrn::ErrorStatus TsDbDwgFiler::writeIdList(const std::vector<TsDbObjectId>& ids, TsDb::ReferenceType type)
{
    // The count includes null ids, which also take 9 bytes each. Three ids with one null fill 4 +
    // 27 = 31 bytes and read back as two.
    writeUInt32(std::uint32_t(ids.size()));
    // A block's entity list is long: its bytes are made room for at once (growing
    // at least twofold, so that many short lists still grow the buffer rarely).
    const std::size_t needed = m_buf.size() + ids.size() * kIdBytes;
    // Applies only when appending in good state. With capacity 100 and 121 bytes needed, 200 are
    // reserved; reserving just 121 could mean a new allocation for the next list.
    if (m_status == Tsrn::eOk && m_pos == m_buf.size() && needed > m_buf.capacity())
        m_buf.reserve(std::max(needed, 2 * m_buf.capacity()));
    for (const TsDbObjectId& id : ids)
        writeId(id, type);
    return m_status;
}

Tsrn::ErrorStatus TsDbDwgFiler::readIdList(std::vector<TsDbObjectId>* ids)
{
    std::uint32_t n = 0;
    readUInt32(&n);
    std::vector<TsDbObjectId> out;
    // A damaged count meets the end of the data; it reserves no more than the data holds.
    out.reserve(std::min<std::size_t>(n, (m_buf.size() - std::min(m_pos, m_buf.size())) / kIdBytes));
    // Each pass uses up 9 bytes or sets the status, so a damaged count cannot keep the loop
    // running past the data.
    for (std::uint32_t i = 0; i < n && m_status == Tsrn::eOk; ++i) {
        TsDbObjectId id;
        readId(&id);
        if (!id.isNull())
            out.push_back(id);
    }
    // A partly read list is dropped rather than passed on as if complete.
    if (m_status != Tsrn::eOk)
        out.clear();
    if (ids != nullptr)
        *ids = std::move(out);
    return m_status;
}

// Keeps the order of first appearance. Both writing and reading note references, so an id may
// occur twice in m_refs; seen lets it through once. For hard ownership A, soft pointer B, hard
// pointer C and A again, a deep clone gets A and a wblock clone gets A and C.
std::vector<TsDbObjectId> TsDbDeepCloneFiler::idsToFollow() const
{
    std::vector<TsDbObjectId> out;
    std::unordered_set<TsDbObjectId> seen;
    bool wblock = filerType() == TsDb::kWblockCloneFiler;
    for (const Reference& r : m_refs) {
        bool follow = r.type == TsDb::kHardOwnershipRef || r.type == TsDb::kSoftOwnershipRef
                      || (wblock && r.type == TsDb::kHardPointerRef);
        if (follow && !r.id.isNull() && seen.insert(r.id).second)
            out.push_back(r.id);
    }
    return out;
}
