#pragma once
// Numbering and walk of the instances of a pattern. An instance id is 32 bits;
// a grid packs two 16-bit numbers in it (high half, low half). The schedules of
// the modeller derive from the base and answer the walk; the iterator follows
// it, never visiting a suppressed instance.
#include <tsdb/TsRxObject.h>

#include <cstdint>

class TsMeInstanceSchedule : public TsRxObject {
public:
    TSRX_DECLARE_MEMBERS(TsMeInstanceSchedule);

    // The id of no instance.
    static constexpr std::uint32_t NullInstId = 0xFFFFFFFFu;

    static constexpr std::uint32_t makeInstId(std::uint16_t high, std::uint16_t low)
    {
        return (std::uint32_t(high) << 16) | low;
    }
    static constexpr std::uint16_t highHalf(std::uint32_t id) { return std::uint16_t(id >> 16); }
    static constexpr std::uint16_t lowHalf(std::uint32_t id) { return std::uint16_t(id & 0xFFFFu); }

    TsMeInstanceSchedule() = default;
    TsMeInstanceSchedule(const TsMeInstanceSchedule&) = default;
    TsMeInstanceSchedule& operator=(const TsMeInstanceSchedule&) = default;
    ~TsMeInstanceSchedule() override;

    // The walk: NullInstId when nothing is left. A schedule that cannot tell its
    // counts answers 0 instances and NullInstId, except that firstInstId(true)
    // is always the first position (the seed).
    virtual int numberOfInstances(bool includeSuppressed) const = 0;
    virtual std::uint32_t firstInstId(bool includeSuppressed) const = 0;
    virtual std::uint32_t lastInstId(bool includeSuppressed) const = 0;
    // Strictly after id in walk order.
    virtual std::uint32_t nextInstId(std::uint32_t id, bool includeSuppressed) const = 0;
    virtual bool isInstSuppressed(std::uint32_t id) const = 0;
};

// Walks the unsuppressed instances of a schedule in its order. The schedule is
// not owned and must outlive the iterator; each step asks the schedule again, so
// the walk costs no memory of its own.
class TsMeInstanceIterator {
public:
    explicit TsMeInstanceIterator(const TsMeInstanceSchedule* schedule) : mpSchedule(schedule) {}

    // Starts at the first unsuppressed instance; without includeSeed the seed
    // (the schedule's first position) is passed over.
    void init(bool includeSeed);
    // Starts at id, or at the first unsuppressed instance after it when id is
    // suppressed; done at once for NullInstId.
    void init(std::uint32_t id);
    bool done() const { return mCurrent == TsMeInstanceSchedule::NullInstId; }
    std::uint32_t instId() const { return mCurrent; }
    // The next unsuppressed instance; nothing once done.
    TsMeInstanceIterator& operator++();

private:
    const TsMeInstanceSchedule* mpSchedule = nullptr;
    std::uint32_t mCurrent = TsMeInstanceSchedule::NullInstId;
};
