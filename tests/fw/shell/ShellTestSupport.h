/*
 * Fixture shared by the shell tests and the bench. The face lookups ask the part for its body on
 * each call, so they follow whatever the last update left. shell() makes the feature and returns
 * its status; callers run update() before they measure the shelled body.
 */
#pragma once
// A box part (40 x 30 x 20 unless told) with the shell's classes registered, its faces
// found by their outward normals and shells made on it as the command makes them.
#include "HoleTestSupport.h"

#include "feature/FwObjectRead.h"
#include "feature/localmod/TsFwHollowFeat.h"
#include "params/TsFwParamScope.h"

#include <gkr/geom_queries.h>
#include <gkr/geometry.h>

#include <string>
#include <utility>
#include <vector>

struct ShellBox : HolePlate {
    ShellBox(double wide = 40, double length = 30, bool dimensionWidth = false)
        : HolePlate(wide, length, dimensionWidth)
    {
        // A function-local static, so the registration runs once per process, at the first box
        // built.
        static const bool registered = (TsFwHollowFeat::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
    }
    BODY* body() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p.isOpen() ? p->getBody() : nullptr;
    }
    // The planar face whose outward normal is n.
    FACE* face(const vector& n) const
    {
        ENTITY_LIST faces;
        api_get_faces(body(), faces);
        for (int i = 0; i < faces.count(); ++i) {
            unit_vector fn;
            auto* f = static_cast<FACE*>(faces[i]);
            // The first match wins, and n must be of unit length. Once shelled, a body can have
            // several matches: with the top open, the cavity floor faces up as the rim does.
            if (planar_face_normal(f, fn) && (fn - n).len() < 1e-9)
                return f;
        }
        return nullptr;
    }
    TsDbObjectId scope() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p.isOpen() ? p->paramScope().id() : TsDbObjectId();
    }
    FACE* top() const { return face(vector(0, 0, 1)); }
    FACE* bottom() const { return face(vector(0, 0, -1)); }
    FACE* side() const { return face(vector(1, 0, 0)); }
    Fw::Status shell(DbRef<TsFwHollowFeat>& out, TsFwHollowFeat::TypeOffset type, const std::string& thickness,
                     std::vector<FACE*> open, std::vector<std::pair<std::string, FACE*>> own = {})
    {
        ENTITY_LIST ex, faces;
        for (FACE* f : open)
            ex.add(f);
        std::vector<std::string> texts;
        for (auto& [t, f] : own) {
            // Text i belongs to face i, so both lists grow in the same pass.
            texts.push_back(t);
            faces.add(f);
        }
        const bool outside = type == TsFwHollowFeat::kOutside;
        // Only an outside shell fills the outer thickness; a mid-plane "4" goes in as the inner
        // one and reaches the kernel as -2 and 2.
        return TsFwHollowFeat::make(out, DbRef__TsFwPart(part), ex, outside ? "" : thickness,
                                    outside ? thickness : "", texts, faces, type);
    }
    static std::string expression(const DbRef<TsFwParam>& p)
    {
        FwObjectRead<TsFwParam> r(p.id());
        return r ? r->valueString() : std::string("<none>");
    }
};

