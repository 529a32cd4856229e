#pragma once

// Enumerations of the graphics interface through which entities draw themselves.
enum TsGiRegenType {
    eTsGiRegenTypeInvalid = 0,
    kTsGiStandardDisplay = 2,
    kTsGiHideOrShadeCommand = 3,
    kTsGiShadedDisplay = 4,
    kTsGiForExplode = 5,
    kTsGiSaveWorldDrawForProxy = 6,
};

enum TsGiDeviationType {
    kTsGiMaxDevForCircle = 0,
    kTsGiMaxDevForCurve = 1,
    kTsGiMaxDevForBoundary = 2,
    kTsGiMaxDevForIsoline = 3,
    kTsGiMaxDevForFacet = 4,
};

enum TsGiArcType {
    kTsGiArcSimple = 0, // the arc alone
    kTsGiArcSector = 1, // closed through the centre
    kTsGiArcChord = 2,  // closed by its chord
};
