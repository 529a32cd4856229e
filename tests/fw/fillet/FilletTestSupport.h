#pragma once
// The 100 x 50 x 20 plate of the hole tests with fillets and chamfers on its
// edges, made as the fillet command makes them (one new parameter per size).
#include "HoleTestSupport.h"

#include "app/TrxApi.h"
#include "depid/TsFwEdgeId.h"
#include "feature/FwObjectRead.h"
#include "feature/localmod/FwChamferInput.h"
#include "feature/localmod/TsFwFillet.h"

#include <tsrn/TsRnOutput.h>

#include <functional>
#include <initializer_list>

struct FilletPlate : HolePlate {
    explicit FilletPlate(double wide = 100, double length = 50, bool dimensionWidth = false)
        : HolePlate(wide, length, dimensionWidth)
    {
        static const bool registered = (TsFwFillet::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
    }
    // The plate's edges along z (its four vertical edges), in body order.
    ENTITY_LIST verticalEdges() const
    {
        ENTITY_LIST out, edges;
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        api_get_edges(p->getBody(), edges);
        for (int i = 0; i < edges.count(); ++i) {
            auto* e = static_cast<EDGE*>(edges[i]);
            if (e != nullptr && std::fabs(e->start_pos().z() - e->end_pos().z()) > 1)
                out.add(e);
        }
        return out;
    }
    DbRefTsMeValArray<TsFwParam> sizes(std::initializer_list<const char*> texts)
    {
        DbRefTsMeValArray<TsFwParam> out;
        for (const char* t : texts)
            out.append(param(t));
        return out;
    }
    TsDbObjectId fillet(TsFwFillet::FilletType kind, std::initializer_list<const char*> texts, const ENTITY_LIST& edges)
    {
        return install(new TsFwFillet(DbRef__TsFwPart(part), edges, sizes(texts), kind));
    }
    TsDbObjectId fillet(TsFwFillet::FilletType kind, std::initializer_list<const char*> texts)
    {
        return fillet(kind, texts, verticalEdges());
    }
    static std::string expression(const DbRef<TsFwParam>& p)
    {
        FwObjectRead<TsFwParam> r(p.id());
        return r ? r->valueString() : std::string("<none>");
    }
    static std::string printed()
    {
        const std::string text = TsRnOutput::instance().text();
        TsRnOutput::instance().clear();
        return text;
    }
};

// The user-interface module's chamfer dialog: answers with what the test sets.
struct ChamferDialog : Klvx::Fw::TrxApi {
    std::function<int(FwChamferInput&)> answer;
    int calls = 0;
    FwChamferInput seen;
    int chamferDialog(FwChamferInput& input) override
    {
        ++calls;
        seen = input;
        return answer ? answer(input) : 0;
    }
};

// Sets the dialog for the scope of a test.
struct DialogScope {
    explicit DialogScope(Klvx::Fw::TrxApi* api) { Klvx::Fw::TrxApi::set(api); }
    ~DialogScope() { Klvx::Fw::TrxApi::set(nullptr); }
};
