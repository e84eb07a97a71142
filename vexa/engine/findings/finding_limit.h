#pragma once
// What decides whether a finding's text is written, as its row in
// findings.def names it.
#include <cstdint>

namespace vexa {

enum class FindingLimit : uint8_t {
    // Counted, then written while "MaxLog" allows.
    MaxLog,
    // As MaxLog, and written only for the channel's first occurrence.
    MaxLogFirstOnChannel,
    // Numbered at every candidate; the form counter and category rise only
    // when its line is written.
    MaxLogCountersWhenWritten,
    // Written every time, without a count.
    Uncounted,
    // The body checks: "MaxLog" and, per error family, the per-packet and
    // per-channel limits (maxErrorsPerPacket, maxErrorsPerChannel).
    PcmSync,
    PcmMiBit,
    PcmMaBit,
    PcmMajorLock,
    PcmMinorLock,
    PcmFrameId,
    PcmFrameTime,
    PcmSimData,
    PcmSpan,  // no per-type limits
    Bus1553Gap,
    Bus1553ByteCount,
    Bus1553BlockStatus,
    Bus1553TimeStamp,
    Bus1553SimData,
    Bus1553StatusBit,  // counted whatever the limits, never written on its own
    Bus1553Span,       // no per-type limits
};

}  // namespace vexa
