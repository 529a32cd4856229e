#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include <tsdb/TsDb.h>
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxClass.h>
#include <tsge/TsGePoint2d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector2d.h>
#include <tsge/TsGeVector3d.h>

// Binary filer that objects write their fields to (dwgOutFields) and read them back from
// (dwgInFields). The kind (filerType) tells objects why they are filed; the bytes are
// the same for every kind, only the meaning and translation of ids differ.
//
// Reads past the end of the data, or refused writes, set the filer status and answer it;
// a filer in error state keeps answering that status, so a reader can check once at the end.
class TsDbDwgFiler : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsDbDwgFiler);

    explicit TsDbDwgFiler(TsDb::FilerType type = TsDb::kFileFiler, TsDbDatabase* db = nullptr);
    ~TsDbDwgFiler() override;

    TsDb::FilerType filerType() const { return m_type; }
    TsDbDatabase* database() const { return m_db; }
    void setDatabase(TsDbDatabase* db) { m_db = db; }

    Tsrn::ErrorStatus filerStatus() const { return m_status; }
    void setFilerStatus(Tsrn::ErrorStatus status) { m_status = status; }
    void resetFilerStatus() { m_status = Tsrn::eOk; }

    // Position in bytes; seek method 0 from the start, 1 from the current position,
    // 2 from the end.
    virtual Tsrn::ErrorStatus seek(std::int64_t offset, int method = 0);
    virtual std::int64_t tell() const { return static_cast<std::int64_t>(m_pos); }
    std::size_t size() const { return m_buf.size(); }
    bool atEnd() const { return m_pos >= m_buf.size(); }
    const std::vector<std::uint8_t>& buffer() const { return m_buf; }
    void setBuffer(std::vector<std::uint8_t> bytes);
    void clear();

    Tsrn::ErrorStatus readBool(bool* v);
    Tsrn::ErrorStatus readBoolean(std::int32_t* v); // 32-bit boolean
    Tsrn::ErrorStatus readInt8(std::int8_t* v);
    Tsrn::ErrorStatus readUInt8(std::uint8_t* v);
    Tsrn::ErrorStatus readInt16(std::int16_t* v);
    Tsrn::ErrorStatus readUInt16(std::uint16_t* v);
    Tsrn::ErrorStatus readInt32(std::int32_t* v);
    Tsrn::ErrorStatus readUInt32(std::uint32_t* v);
    Tsrn::ErrorStatus readInt64(std::int64_t* v);
    Tsrn::ErrorStatus readUInt64(std::uint64_t* v);
    Tsrn::ErrorStatus readDouble(double* v);
    Tsrn::ErrorStatus readPoint2d(TsGePoint2d* v);
    Tsrn::ErrorStatus readPoint3d(TsGePoint3d* v);
    Tsrn::ErrorStatus readVector2d(TsGeVector2d* v);
    Tsrn::ErrorStatus readVector3d(TsGeVector3d* v);
    Tsrn::ErrorStatus readString(std::string* v);
    Tsrn::ErrorStatus readBytes(void* buf, std::uint32_t count);
    Tsrn::ErrorStatus readBinaryChunk(std::vector<std::uint8_t>* v); // length-prefixed
    Tsrn::ErrorStatus readDbHandle(TsDbHandle* v);
    Tsrn::ErrorStatus readHardOwnershipId(TsDbHardOwnershipId* id);
    Tsrn::ErrorStatus readSoftOwnershipId(TsDbSoftOwnershipId* id);
    Tsrn::ErrorStatus readHardPointerId(TsDbHardPointerId* id);
    Tsrn::ErrorStatus readSoftPointerId(TsDbSoftPointerId* id);
    // Any kind of reference (the kind written is not checked).
    Tsrn::ErrorStatus readObjectId(TsDbObjectId* id);

    Tsrn::ErrorStatus writeBool(bool v);
    Tsrn::ErrorStatus writeBoolean(std::int32_t v);
    Tsrn::ErrorStatus writeInt8(std::int8_t v);
    Tsrn::ErrorStatus writeUInt8(std::uint8_t v);
    Tsrn::ErrorStatus writeInt16(std::int16_t v);
    Tsrn::ErrorStatus writeUInt16(std::uint16_t v);
    Tsrn::ErrorStatus writeInt32(std::int32_t v);
    Tsrn::ErrorStatus writeUInt32(std::uint32_t v);
    Tsrn::ErrorStatus writeInt64(std::int64_t v);
    Tsrn::ErrorStatus writeUInt64(std::uint64_t v);
    Tsrn::ErrorStatus writeDouble(double v);
    Tsrn::ErrorStatus writePoint2d(const TsGePoint2d& v);
    Tsrn::ErrorStatus writePoint3d(const TsGePoint3d& v);
    Tsrn::ErrorStatus writeVector2d(const TsGeVector2d& v);
    Tsrn::ErrorStatus writeVector3d(const TsGeVector3d& v);
    Tsrn::ErrorStatus writeString(const std::string& v);
    Tsrn::ErrorStatus writeString(const char* v);
    Tsrn::ErrorStatus writeBytes(const void* buf, std::uint32_t count);
    Tsrn::ErrorStatus writeBinaryChunk(const void* buf, std::uint32_t count);
    Tsrn::ErrorStatus writeDbHandle(const TsDbHandle& v);
    Tsrn::ErrorStatus writeHardOwnershipId(const TsDbObjectId& id);
    Tsrn::ErrorStatus writeSoftOwnershipId(const TsDbObjectId& id);
    Tsrn::ErrorStatus writeHardPointerId(const TsDbObjectId& id);
    Tsrn::ErrorStatus writeSoftPointerId(const TsDbObjectId& id);

    // A 32-bit count and that many references of one kind. Reading keeps the ids that are
    // not null (references that did not survive filing or translation drop out) and
    // answers an empty list on failure.
    Tsrn::ErrorStatus writeIdList(const std::vector<TsDbObjectId>& ids, TsDb::ReferenceType type);
    Tsrn::ErrorStatus readIdList(std::vector<TsDbObjectId>* ids);

    // Every reference written, in order, with its kind (clone and purge walk them).
    struct Reference {
        TsDb::ReferenceType type;
        TsDbObjectId id;
    };
    const std::vector<Reference>& references() const { return m_refs; }
    void clearReferences() { m_refs.clear(); }

protected:
    // How an id travels. The default keeps the session identity (in-memory filers);
    // the file filer writes handles, the translation filer maps through an id map.
    virtual std::uint64_t encodeId(const TsDbObjectId& id, TsDb::ReferenceType type);
    virtual TsDbObjectId decodeId(std::uint64_t value, TsDb::ReferenceType type);

    // Appending, and reading within the data, are what filing does field by field: they
    // are inline; the rest (errors, overwriting a rewound filer) goes out of line.
    Tsrn::ErrorStatus writeRaw(const void* p, std::size_t n)
    {
        if (m_status != Tsrn::eOk || m_pos != m_buf.size())
            return writeRawSlow(p, n);
        const auto* bytes = static_cast<const std::uint8_t*>(p);
        m_buf.insert(m_buf.end(), bytes, bytes + n);
        m_pos += n;
        return Tsrn::eOk;
    }
    Tsrn::ErrorStatus readRaw(void* p, std::size_t n)
    {
        if (m_status != Tsrn::eOk || n > m_buf.size() - m_pos)
            return readRawSlow(p, n);
        if (n != 0)
            std::memcpy(p, m_buf.data() + m_pos, n);
        m_pos += n;
        return Tsrn::eOk;
    }
    Tsrn::ErrorStatus writeRawSlow(const void* p, std::size_t n);
    Tsrn::ErrorStatus readRawSlow(void* p, std::size_t n);
    Tsrn::ErrorStatus writeId(const TsDbObjectId& id, TsDb::ReferenceType type);
    Tsrn::ErrorStatus readId(TsDbObjectId* id);
    // A 32-bit length and that many bytes: data points into the buffer (null and n 0 on
    // failure); a length beyond the data sets eEndOfFile.
    Tsrn::ErrorStatus readLengthPrefixed(const std::uint8_t*& data, std::uint32_t& n);

    TsDb::FilerType m_type;
    TsDbDatabase* m_db;
    Tsrn::ErrorStatus m_status = Tsrn::eOk;
    std::vector<std::uint8_t> m_buf;
    std::size_t m_pos = 0;
    std::vector<Reference> m_refs;
};

// The rewindable filer a deep clone or wblock clone copies an object through. It keeps
// the session ids; the owned references (and for wblock the hard pointers) it saw are
// what the clone follows.
class TsDbDeepCloneFiler : public TsDbDwgFiler {
    TSRX_DECLARE_MEMBERS(TsDbDeepCloneFiler);

    explicit TsDbDeepCloneFiler(TsDb::FilerType type = TsDb::kDeepCloneFiler, TsDbDatabase* db = nullptr)
        : TsDbDwgFiler(type, db)
    {
    }
    // Ids the clone has to follow: ownership references, plus hard pointers for wblock.
    std::vector<TsDbObjectId> idsToFollow() const;
};
