#pragma once
// Entities point picks look past. While one lives, a pick at a point (tsrnPickAt
// and all that answers through it: entity picks, selection-set points, the
// modules' pick lists) neither answers an entity its test accepts nor lets such an
// entity hide what lies beneath it. For markers a command draws over the drawing
// (a sketch's constraint glyphs) that must not stand between the user and the
// curve under them; "L" passes them over too. Scopes nest; a handle answer still names
// any entity.
class TsDbEntity;

class TsEdPickPassOver {
public:
    using Test = bool (*)(const TsDbEntity* entity);
    explicit TsEdPickPassOver(Test test);
    ~TsEdPickPassOver();
    TsEdPickPassOver(const TsEdPickPassOver&) = delete;
    TsEdPickPassOver& operator=(const TsEdPickPassOver&) = delete;

    // Whether a live scope passes over the entity.
    static bool passesOver(const TsDbEntity* entity);

private:
    Test mTest;
};

// Entities a point pick ranks behind the others (the reference graphics of a
// module, such as work planes drawn over the curves of a sketch): one is answered
// where it passes nearer the pick than any other entity, and loses a tie.
class TsEdPickBehind {
public:
    using Test = bool (*)(const TsDbEntity* entity);
    // Adds a test for the life of the process; a null or repeated test is ignored.
    static void add(Test test);
    static bool isBehind(const TsDbEntity* entity);
};
