#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>
#include <tsdb/TdsName.h>
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>
#include <tsge/TsGePoint3d.h>

// Result-type codes of the development-system value lists.
namespace TsRt {
constexpr short kNone = 5000;
constexpr short kReal = 5001;
constexpr short kPoint = 5002;
constexpr short kShort = 5003;
constexpr short kAngle = 5004;
constexpr short kString = 5005;
constexpr short kEntityName = 5006;
constexpr short kPickSet = 5007;
constexpr short kOrient = 5008;
constexpr short k3dPoint = 5009;
constexpr short kLong = 5010;
constexpr short kVoid = 5014;
constexpr short kListBegin = 5016;
constexpr short kListEnd = 5017;
constexpr short kNormal = 5100;
} // namespace TsRt

// One item of a group-code list: a DXF group code (or result-type code) and its value.
struct TsResBufItem {
    using Value = std::variant<std::monostate, std::int64_t, double, TsGePoint3d, std::string, TsDbObjectId,
                               std::vector<std::uint8_t>>;
    short code = 0;
    Value value;

    TsResBufItem() = default;
    TsResBufItem(short c, Value v) : code(c), value(std::move(v)) {}

    bool isInt() const { return std::holds_alternative<std::int64_t>(value); }
    bool isReal() const { return std::holds_alternative<double>(value); }
    bool isPoint() const { return std::holds_alternative<TsGePoint3d>(value); }
    bool isString() const { return std::holds_alternative<std::string>(value); }
    bool isId() const { return std::holds_alternative<TsDbObjectId>(value); }
    bool isBinary() const { return std::holds_alternative<std::vector<std::uint8_t>>(value); }

    std::int64_t asInt() const { return isInt() ? std::get<std::int64_t>(value) : 0; }
    double asReal() const { return isReal() ? std::get<double>(value) : (isInt() ? double(asInt()) : 0.0); }
    TsGePoint3d asPoint() const { return isPoint() ? std::get<TsGePoint3d>(value) : TsGePoint3d(); }
    std::string asString() const { return isString() ? std::get<std::string>(value) : std::string(); }
    TsDbObjectId asId() const { return isId() ? std::get<TsDbObjectId>(value) : TsDbObjectId(); }
    const std::vector<std::uint8_t>& asBinary() const;

    bool operator==(const TsResBufItem& o) const;
};

// An ordered group-code list. Used for extended data (codes -3, 1000..1071) and for the
// entity data lists read and written by entity name: a list made from a TdsName holds
// the entity's group codes (with -1 the name, 0 the type), and updateItem() writes the
// list back to that entity.
class ResBufList {
public:
    ResBufList() = default;
    // The entity data list of the named object (empty when the name is invalid).
    explicit ResBufList(const TdsName name);

    std::vector<TsResBufItem>& items() { return m_items; }
    const std::vector<TsResBufItem>& items() const { return m_items; }
    bool isEmpty() const { return m_items.empty(); }
    std::size_t size() const { return m_items.size(); }
    void clear() { m_items.clear(); }
    void append(const TsResBufItem& item) { m_items.push_back(item); }
    void append(short code, TsResBufItem::Value v) { m_items.emplace_back(code, std::move(v)); }

    // First item with the code, or nullptr.
    TsResBufItem* find(short code);
    const TsResBufItem* find(short code) const;
    // Replaces the value of the first item with the code, or appends one.
    void setItem(short code, TsResBufItem::Value v);

    // Writes the list back to the entity it was read from.
    Tsrn::ErrorStatus updateItem();
    TsDbObjectId entityId() const { return m_entity; }

private:
    std::vector<TsResBufItem> m_items;
    TsDbObjectId m_entity;
};
