/*
 * Files the three lists of dimension variables in one fixed order, reals, integers, references,
 * which reading must follow. The writeValue and readValue overloads choose the field by the list's
 * value type, so one pair of templates serves all three kinds.
 */
#include <tsdb/TsDbDimVars.h>
#include <tsdb/TsDbDwgFiler.h>

namespace {

void writeValue(TsDbDwgFiler* f, double v) { f->writeDouble(v); }
void writeValue(TsDbDwgFiler* f, int v) { f->writeInt32(v); }
void writeValue(TsDbDwgFiler* f, const TsDbObjectId& v) { f->writeHardPointerId(v); }
void readValue(TsDbDwgFiler* f, double& v) { f->readDouble(&v); }
void readValue(TsDbDwgFiler* f, int& v)
{
    std::int32_t i = 0;
    f->readInt32(&i);
    v = i;
}
void readValue(TsDbDwgFiler* f, TsDbObjectId& v) { f->readObjectId(&v); }

template <class V>
void writeList(TsDbDwgFiler* f, const std::vector<std::pair<int, V>>& list)
{
    f->writeUInt32(std::uint32_t(list.size()));
    for (const auto& [code, v] : list) {
        // Codes go out as 16 bits, so one outside -32768 to 32767 would not come back the same.
        f->writeInt16(std::int16_t(code));
        writeValue(f, v);
    }
}

template <class V>
void readList(TsDbDwgFiler* f, std::vector<std::pair<int, V>>& list)
{
    std::uint32_t n = 0;
    f->readUInt32(&n);
    // A count of 4096 passes, 4097 does not. The failed status also keeps this loop and those of
    // the lists after it from running.
    if (f->filerStatus() == Tsrn::eOk && n > TsDbDimVars::kMaxEntries)
        f->setFilerStatus(Tsrn::eDwgObjectCorrupt);
    for (std::uint32_t i = 0; i < n && f->filerStatus() == Tsrn::eOk; ++i) {
        std::int16_t code = 0;
        V v{};
        f->readInt16(&code);
        readValue(f, v);
        list.emplace_back(code, v);
    }
}

} // namespace

Tsrn::ErrorStatus TsDbDimVars::dwgOutFields(TsDbDwgFiler* filer) const
{
    writeList(filer, m_reals);
    writeList(filer, m_ints);
    writeList(filer, m_ids);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbDimVars::dwgInFields(TsDbDwgFiler* filer)
{
    // Read into a separate set, so a failure in the last list does not leave new reals beside old
    // references.
    TsDbDimVars read;
    readList(filer, read.m_reals);
    readList(filer, read.m_ints);
    readList(filer, read.m_ids);
    if (filer->filerStatus() == Tsrn::eOk)
        *this = std::move(read);
    return filer->filerStatus();
}
