#pragma once
#include <utility>
#include <vector>
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>

class TsDbDwgFiler;

// Dimension variables by group code, in three kinds: reals, integers and object
// references. A dimension style holds a whole set; a dimension holds its overrides.
class TsDbDimVars {
public:
    // At most this many entries of one kind are read; a larger count is damage.
    static constexpr std::uint32_t kMaxEntries = 4096;

    bool getReal(int code, double& v) const { return find(m_reals, code, v); }
    bool getInt(int code, int& v) const { return find(m_ints, code, v); }
    bool getId(int code, TsDbObjectId& v) const { return find(m_ids, code, v); }
    void setReal(int code, double v) { set(m_reals, code, v); }
    void setInt(int code, int v) { set(m_ints, code, v); }
    void setId(int code, const TsDbObjectId& v) { set(m_ids, code, v); }

    const std::vector<std::pair<int, double>>& reals() const { return m_reals; }
    const std::vector<std::pair<int, int>>& ints() const { return m_ints; }
    const std::vector<std::pair<int, TsDbObjectId>>& ids() const { return m_ids; }

    // Each kind as a 32-bit count of (16-bit code, value) pairs, references as hard
    // pointers. Reading changes nothing unless the whole set was read; a count above
    // kMaxEntries sets eDwgObjectCorrupt on the filer.
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer);

private:
    template <class V>
    static bool find(const std::vector<std::pair<int, V>>& list, int code, V& v)
    {
        for (const auto& e : list)
            if (e.first == code) {
                v = e.second;
                return true;
            }
        return false;
    }
    template <class V>
    static void set(std::vector<std::pair<int, V>>& list, int code, const V& v)
    {
        for (auto& e : list)
            if (e.first == code) {
                e.second = v;
                return;
            }
        list.emplace_back(code, v);
    }

    std::vector<std::pair<int, double>> m_reals;
    std::vector<std::pair<int, int>> m_ints;
    std::vector<std::pair<int, TsDbObjectId>> m_ids;
};
