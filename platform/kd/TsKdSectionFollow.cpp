#include "TsKdSectionFollow.h"

#include "TsKdDwgView.h"
#include "TsKdSection.h"
#include "TsKdViews.h"

#include <gkr/api.h>
#include <tsme/TsMeStatus.h>

#include <cmath>

namespace {
// Points closer than this are the same cut.
constexpr double kSameCut = 1e-9;

bool sameCut(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) <= kSameCut))
            return false;
    return true;
}
} // namespace

std::vector<double> tskdCutSignature(BODY* wire)
{
    std::vector<double> out;
    if (wire == nullptr)
        return out;
    api_change_body_trans(wire, nullptr);
    const box b = wire->bound();
    const auto edges = wire->entities(GK_EDGE);
    out.reserve(7 + 6 * edges.size());
    out.insert(out.end(), {b.low().x(), b.low().y(), b.low().z(), b.high().x(), b.high().y(), b.high().z(),
                           static_cast<double>(edges.size())});
    for (ENTITY* e : edges) {
        const auto* edge = static_cast<EDGE*>(e);
        const position s = edge->start_pos(), t = edge->end_pos();
        out.insert(out.end(), {s.x(), s.y(), s.z(), t.x(), t.y(), t.z()});
    }
    return out;
}

std::vector<double> tskdSectionCutSignature(const TsDbObjectId& sectionId)
{
    TsKdSection* section = nullptr;
    if (sectionId.isNull() || tsdbOpenObject(section, sectionId, TsDb::kForRead) != Tsrn::eOk)
        return {};
    // A line drawn over the parent view follows that view (and finding its wire
    // rebinds it): it is not watched here.
    if (section->usesPSpaceCutline()) {
        section->close();
        return {};
    }
    BODY* wire = section->getCutLineWireBody();
    section->close();
    std::vector<double> signature = tskdCutSignature(wire);
    if (wire != nullptr)
        api_del_entity(wire);
    return signature;
}

int tskdUpdateChangedSections(TsDbDatabase* database, std::vector<std::string>& failed)
{
    int updated = 0;
    for (const TsDbObjectId& id : tskdViews(database)) {
        TsKdDwgView* v = nullptr;
        if (tsdbOpenObject(v, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        const TsDbObjectId section = v->getSection();
        const std::vector<double> was = v->cutSignature();
        v->close();
        if (section.isNull())
            continue;
        std::vector<double> now = tskdSectionCutSignature(section);
        if (was.empty()) {
            // Not known (read back or never cut): the view agrees with its cut.
            if (!now.empty() && tsdbOpenObject(v, id, TsDb::kForRead) == Tsrn::eOk) {
                v->noteCutSignature(std::move(now));
                v->close();
            }
            continue;
        }
        // No wire now (a cut line gone or being torn down): the view keeps its last cut.
        if (now.empty() || sameCut(was, now))
            continue;
        std::string why;
        if (tskdUpdateView(id, why) == TsMe::eOk)
            ++updated;
        else
            failed.push_back(id.handle().toString() + ": " + why);
    }
    return updated;
}
