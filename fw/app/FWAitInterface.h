#pragma once
// The part-from-body interface the product's other modules use to turn a
// kernel body into a part of the current drawing. One object for the process,
// made on first use and kept; it holds nothing between calls. It is handed out
// under two names (getFWAitInterface, getFWQorInterface): one interface.
#include <tsdb/TsDbObjectId.h>

#include <cstdint>

class BODY;

class FWAitInterface {
public:
    static constexpr int kVersion = 2;
    static constexpr int kNoPartMade = 337;

    // The interface version: 2.
    virtual int version() const;
    // Loses every kernel attribute of the body (face tags included), then makes
    // a new part of the current drawing from it; each switch is on exactly when
    // it is 1. 0 with the part's id in `out`, or 337 (out unchanged) when no
    // part was made. The body is taken in every case.
    virtual int makePartFromBody(BODY* body, TsDbObjectId& out, std::uint8_t activate, std::uint8_t component,
                                 std::uint8_t noCentring);

protected:
    // Never deleted through the interface: it lives as long as the process.
    ~FWAitInterface() = default;
};

using FWQorInterface = FWAitInterface;

void getFWAitInterface(FWAitInterface*& out);
void getFWQorInterface(FWQorInterface*& out);
