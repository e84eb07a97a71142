#pragma once
// One channel slot's figures of the stream, which the stream rules keep and
// the summary and the form report.
#include <cstdint>
#include <string>

namespace vexa {

struct SlotStreamStats {
    uint32_t packetCount = 0;
    uint64_t summaryDataLength = 0;  // cleared by the form's Reset
    uint64_t packetLengthSum = 0;
    uint64_t dataLengthSum = 0;
    float efficiency = 0;  // percent
    std::string firstSeenText;
    std::string firstRtcText;
    std::string lastRtcText;
};

}  // namespace vexa
