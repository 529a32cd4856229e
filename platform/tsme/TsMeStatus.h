#pragma once

// Engine status values answered by the engine library and by the objects the
// product's modules hand to each other.
namespace TsMe {
enum Status : int {
    eOk = 0,
    eFail = 1000,
    eNoNewPart = 1001,
    eNotSupported = 1002, // the operation is not offered (platform/README.md)
    eNotFound = 1004,
    eWrongObject = 1008,
    eNotMapped = 1010,
    eCycle = 1012,      // a graph sort met a cycle (the rest is appended unsorted)
    eNotInGraph = 1013, // the node is not a node of that graph
    eInUnloadedXref = 1033,
    eCannotCenter = 1001, // the part may not be centred (same value as eNoNewPart)
};
}
