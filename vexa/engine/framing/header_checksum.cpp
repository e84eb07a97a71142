#include "engine/framing/header_checksum.h"

#include <cinttypes>

#include "ch10/packet_header.h"
#include "engine/findings/raise.h"

namespace vexa {

int CheckHeaderChecksum(const uint8_t* header, FindingText& text, int slot, uint64_t packetOffset,
                        ErrorAccounting& errors) {
    text = FindingText();
    const uint16_t computed = ch10::ComputeHeaderChecksum(header);
    const uint16_t recorded = ch10::ReadLe16(header + 22);
    if (computed == recorded) return 0;
    // The number counts for every candidate that fails here; its form counts
    // follow (TallyFinding) only for a candidate of interest whose line is
    // written, so the two steps are apart.
    if (Admit(errors, slot, Finding::HeaderChecksumInvalid)) {
        text = FindingText(RowOf(Finding::HeaderChecksumInvalid).line,
                           static_cast<int>(ch10::ReadLe16(header + 2)), packetOffset, static_cast<unsigned>(recorded),
                           static_cast<unsigned>(computed));
    }
    return -1;
}

}  // namespace vexa
