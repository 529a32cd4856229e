#pragma once
#include <string>
#include <vector>
#include <tsdb/ResBufList.h>
#include <tsdb/TsDb.h>
#include <tsdb/TsRxClass.h>
#include <tsge/TsGePoint2d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

class TsDbDatabase;

// Group-code filer of the text (DXF) format. Kind kBagFiler is the in-memory filer of
// entity data lists; kFileFiler is the one a DXF output writes from.
class TsDbDxfFiler : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsDbDxfFiler);

    explicit TsDbDxfFiler(TsDb::FilerType type = TsDb::kBagFiler, TsDbDatabase* db = nullptr)
        : m_type(type), m_db(db)
    {
    }

    TsDb::FilerType filerType() const { return m_type; }
    TsDbDatabase* database() const { return m_db; }
    Tsrn::ErrorStatus filerStatus() const { return m_status; }
    void setFilerStatus(Tsrn::ErrorStatus s) { m_status = s; }
    void resetFilerStatus() { m_status = Tsrn::eOk; }
    // Decimal places of reals in text output (-1: as many as needed to round-trip).
    int precision() const { return m_precision; }
    void setPrecision(int p) { m_precision = p; }

    Tsrn::ErrorStatus writeItem(const TsResBufItem& item);
    Tsrn::ErrorStatus writeInt8(int code, std::int8_t v) { return writeItem({short(code), std::int64_t(v)}); }
    Tsrn::ErrorStatus writeInt16(int code, std::int16_t v) { return writeItem({short(code), std::int64_t(v)}); }
    Tsrn::ErrorStatus writeInt32(int code, std::int32_t v) { return writeItem({short(code), std::int64_t(v)}); }
    Tsrn::ErrorStatus writeUInt32(int code, std::uint32_t v) { return writeItem({short(code), std::int64_t(v)}); }
    Tsrn::ErrorStatus writeBool(int code, bool v) { return writeItem({short(code), std::int64_t(v ? 1 : 0)}); }
    Tsrn::ErrorStatus writeDouble(int code, double v) { return writeItem({short(code), v}); }
    Tsrn::ErrorStatus writeAngle(int code, double v) { return writeItem({short(code), v}); }
    Tsrn::ErrorStatus writePoint2d(int code, const TsGePoint2d& p) { return writeItem({short(code), TsGePoint3d(p.x, p.y, 0.0)}); }
    Tsrn::ErrorStatus writePoint3d(int code, const TsGePoint3d& p) { return writeItem({short(code), p}); }
    Tsrn::ErrorStatus writeVector3d(int code, const TsGeVector3d& v) { return writeItem({short(code), TsGePoint3d(v.x, v.y, v.z)}); }
    Tsrn::ErrorStatus writeString(int code, const std::string& s) { return writeItem({short(code), s}); }
    Tsrn::ErrorStatus writeObjectId(int code, const TsDbObjectId& id) { return writeItem({short(code), id}); }
    Tsrn::ErrorStatus writeBytes(int code, const std::vector<std::uint8_t>& b) { return writeItem({short(code), b}); }
    // Group 100 subclass marker.
    Tsrn::ErrorStatus writeSubclassMarker(const char* className) { return writeString(100, className); }

    // Reading walks the items in order.
    Tsrn::ErrorStatus readItem(TsResBufItem& item);
    // Steps back one item (after reading one that belongs to the next reader).
    Tsrn::ErrorStatus pushBackItem();
    bool atEOF() const { return m_pos >= m_items.size(); }
    // True when the next item is the subclass marker of className (consumes it).
    bool atSubclassData(const char* className);

    std::vector<TsResBufItem>& items() { return m_items; }
    const std::vector<TsResBufItem>& items() const { return m_items; }
    void setItems(std::vector<TsResBufItem> items) { m_items = std::move(items); m_pos = 0; }
    void rewind() { m_pos = 0; }

private:
    TsDb::FilerType m_type;
    TsDbDatabase* m_db;
    Tsrn::ErrorStatus m_status = Tsrn::eOk;
    int m_precision = -1;
    std::vector<TsResBufItem> m_items;
    std::size_t m_pos = 0;
};
