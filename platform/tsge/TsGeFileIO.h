#pragma once
#include <tsge/TsGeFiler.h>
#include <tsge/TsGeLibVersion.h>

class TsGeCompositeCurve3d;
class TsGeCurve3d;
class TsGeNurbCurve3d;

// Files geometry values through a TsGeFiler. A version newer than this library's is
// refused, as is any damaged record (bad counts, unknown curve kind, a NURBS definition
// whose sizes or knots do not agree); on refusal the
// target value is left unchanged.
class TsGeFileIO {
public:
    static bool outFields(TsGeFiler* filer, const TsGeVector3d& v,
                          const TsGeLibVersion& version = TsGeLibVersion::kReleaseCurrent);
    static bool inFields(TsGeFiler* filer, TsGeVector3d& v,
                         const TsGeLibVersion& version = TsGeLibVersion::kReleaseCurrent);
    static bool outFields(TsGeFiler* filer, const TsGePoint3d& p,
                          const TsGeLibVersion& version = TsGeLibVersion::kReleaseCurrent);
    static bool inFields(TsGeFiler* filer, TsGePoint3d& p,
                         const TsGeLibVersion& version = TsGeLibVersion::kReleaseCurrent);
    static bool outFields(TsGeFiler* filer, const TsGeNurbCurve3d& curve,
                          const TsGeLibVersion& version = TsGeLibVersion::kReleaseCurrent);
    static bool inFields(TsGeFiler* filer, TsGeNurbCurve3d& curve,
                         const TsGeLibVersion& version = TsGeLibVersion::kReleaseCurrent);
    // Members may be line segments, circular and elliptical arcs and NURBS curves.
    static bool outFields(TsGeFiler* filer, const TsGeCompositeCurve3d& curve,
                          const TsGeLibVersion& version = TsGeLibVersion::kReleaseCurrent);
    static bool inFields(TsGeFiler* filer, TsGeCompositeCurve3d& curve,
                         const TsGeLibVersion& version = TsGeLibVersion::kReleaseCurrent);
};
