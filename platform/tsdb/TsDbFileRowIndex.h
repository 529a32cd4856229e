#pragma once
// The handles of a drawing file's rows while the file is read, sorted, with the stub made
// for each: references are resolved here rather than in the database's map, which costs a
// walk of its tree per reference. Internal to the reader; a handle held twice is refused.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>
#include <tsdb/TsDbDatabaseImpl.h>

class TsDbFileRowIndex {
public:
    static constexpr std::size_t kNone = std::size_t(-1);
    // Fills the index from the rows' handles; answers a handle held twice, or 0.
    template <class Rows>
    std::uint64_t build(const Rows& rows)
    {
        m_entries.resize(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            m_entries[i] = {rows[i].handle, i, nullptr};
        // A file written by a save lists its rows in handle order already.
        auto less = [](const Entry& a, const Entry& b) { return a.handle < b.handle; };
        if (!std::is_sorted(m_entries.begin(), m_entries.end(), less))
            std::sort(m_entries.begin(), m_entries.end(), less);
        for (std::size_t i = 1; i < m_entries.size(); ++i)
            if (m_entries[i].handle == m_entries[i - 1].handle)
                return m_entries[i].handle;
        m_rowEntry.resize(rows.size());
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            m_rowEntry[m_entries[i].row] = i;
        // Handles a save gives are nearly dense: a table by handle then finds each in one
        // step. Sparse handles (a file edited by hand) are searched.
        if (!m_entries.empty()) {
            m_first = m_entries.front().handle;
            const std::uint64_t span = m_entries.back().handle - m_first;
            if (span < 4 * std::uint64_t(m_entries.size()) + 1024 && m_entries.size() < UINT32_MAX) {
                m_dense.assign(std::size_t(span) + 1, 0);
                for (std::size_t i = 0; i < m_entries.size(); ++i)
                    m_dense[std::size_t(m_entries[i].handle - m_first)] = std::uint32_t(i + 1);
            }
        }
        return 0;
    }
    // Makes the stubs in handle order, so each goes at the end of the database's map.
    void makeStubs(TsDbDatabaseImpl& d)
    {
        for (Entry& e : m_entries)
            e.stub = d.newStub(e.handle);
    }
    std::size_t rowOf(std::uint64_t handle) const
    {
        const Entry* e = find(handle);
        return e != nullptr ? e->row : kNone;
    }
    TsDbStub* stubOf(std::uint64_t handle) const
    {
        const Entry* e = find(handle);
        return e != nullptr ? e->stub : nullptr;
    }
    TsDbStub* stubOfRow(std::size_t row) const { return m_entries[m_rowEntry[row]].stub; }

private:
    struct Entry {
        std::uint64_t handle;
        std::size_t row;
        TsDbStub* stub;
    };
    const Entry* find(std::uint64_t handle) const
    {
        if (!m_dense.empty()) {
            if (handle < m_first || handle - m_first >= m_dense.size())
                return nullptr;
            const std::uint32_t at = m_dense[std::size_t(handle - m_first)];
            return at == 0 ? nullptr : &m_entries[at - 1];
        }
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), handle,
                                   [](const Entry& e, std::uint64_t h) { return e.handle < h; });
        return it != m_entries.end() && it->handle == handle ? &*it : nullptr;
    }
    std::vector<Entry> m_entries;
    std::vector<std::size_t> m_rowEntry;
    std::uint64_t m_first = 0;
    std::vector<std::uint32_t> m_dense; // entry + 1 by handle - m_first, 0 for none
};
