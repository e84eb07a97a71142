/*
 * Checks the channel-specific data word of packets by data type. CheckChannelSpecificWord
 * dispatches on the header's type to one checker per type. PCM, message, ARINC 429 and 1394
 * packets are judged from the data word alone. Analog packets read one word per subchannel. 1553
 * packets walk every message header, update the per-slot stamp times in IntraStampTimes and feed
 * an optional body checker through Step1553Body and Finish1553Body. Ethernet packets walk their
 * frame headers. Each checker returns a FindingList and nothing is raised here.
 */
#include "engine/word/channel_word_checks.h"

#include <cinttypes>
#include <string>

#include "ch10/data_type.h"
#include "ch10/little_endian.h"
#include "platform/format.h"

namespace vexa {

namespace {

template <class... V>
void Add(FindingList& out, Finding f, V... values) {
    AddFinding(out, f, values...);
}

uint32_t Bits(uint32_t word, int shift, uint32_t mask) { return word >> shift & mask; }

// Whether the data word is inside the view, and its value.
std::optional<uint32_t> DataWord(const ChannelWordInput& in) {
    // Empty when the four bytes at the channel-specific word offset are outside the view.
    return in.view.U32(ch10::ChannelSpecificWordOffset(in.header));
}

}  // namespace

// Little-endian fields: an 8-byte stamp, then block status, gap times and message length at 8, 10
// and 12.
std::optional<BusMessageHeader> ReadBusMessageHeader(const ch10::PacketView& view, std::size_t at) {
    if (!view.Has(at, kBusMessageHeaderSize)) return std::nullopt;
    // Read for every message of every 1553 packet: one bounds check for all.
    const uint8_t* p = view.data() + at;
    BusMessageHeader m;
    m.stamp = ch10::ReadLe64(p);
    m.blockStatus = ch10::ReadLe16(p + 8);
    m.gapTimes = ch10::ReadLe16(p + 10);
    m.length = ch10::ReadLe16(p + 12);
    return m;
}

FindingList CheckPcmWord(uint32_t csdw) {
    FindingList out;
    constexpr uint32_t kUnpacked = 1, kPacked = 2, kThroughput = 4;
    // The data mode bits 18-20 should hold exactly one bit. mode & (mode - 1) clears the lowest
    // bit, so 3 leaves 2 and is reported as several modes.
    const uint32_t mode = Bits(csdw, 18, 7);
    const uint32_t major = Bits(csdw, 24, 3);
    const uint32_t minor = Bits(csdw, 26, 3);
    const bool iph = Bits(csdw, 30, 1) != 0;
    if (mode == 0) Add(out, Finding::PcmNoDataMode);
    if (mode != 0 && (mode & (mode - 1)) != 0)
        Add(out, Finding::PcmSeveralDataModes);
    // Lock and frame-check rules apply only when the throughput bit is not set.
    if ((mode & kThroughput) == 0) {
        if (major == 1)
            Add(out, Finding::PcmMajorLockNoStatus);
        if (minor <= 1)
            Add(out, Finding::PcmMinorLockNoStatus);
        if (major == 2)
            Add(out, Finding::PcmMajorFrameCheck);
        if (minor == 2)
            Add(out, Finding::PcmMinorFrameCheck);
    }
    // Throughput mode must not set the bit 30 flag; unpacked and packed modes must set it.
    if (mode == kThroughput && iph)
        Add(out, Finding::PcmThroughputWithIph);
    else if (mode == kUnpacked && !iph)
        Add(out, Finding::PcmUnpackedWithoutIph);
    else if (mode == kPacked && !iph)
        Add(out, Finding::PcmPackedWithoutIph);
    return out;
}

FindingList CheckBus1553Packet(IntraStampTimes& stamps, const ChannelWordInput& in) {
    FindingList out;
    const std::optional<uint32_t> csdw = DataWord(in);
    if (!csdw) return out;
    // The message count is the low 24 bits of the data word.
    const uint32_t count = *csdw & 0xFFFFFF;
    const uint64_t wordAt = ch10::ChannelSpecificWordOffset(in.header);
    // The data length counts from the data word, so the last message must end exactly at dataEnd.
    const uint64_t dataEnd = wordAt + in.header.dataLength;
    uint64_t at = wordAt + 4;
    // Secondary-header stamps are not counter values: nothing to compare.
    if (count > 0 && (in.header.flags & 0xC0) != 0xC0) {
        const std::optional<uint64_t> first = in.view.U64(static_cast<std::size_t>(at));
        if (first && RtcNotBefore(in.header, *first) == -1)
            Add(out, Finding::BusFirstMessageBeforeRtc);
    }
    const Bus1553Input bodyIn{.header = in.header, .view = in.view, .csdw = *csdw,
                              .checkSimulated = in.bus1553Body && in.bus1553Body->checkSimulated};
    bool beyondData = false;
    // Each message's stamp must be later than the slot's previous stamp, which persists across
    // packets through stamps. The walk advances by the header size plus the message's own length
    // field.
    for (uint32_t n = 1; n <= count; ++n) {
        // A header not wholly inside the packet counts as one beyond the data,
        // which leaves the walk off the data end as well.
        const std::optional<BusMessageHeader> m =
            at < dataEnd + 8 ? ReadBusMessageHeader(in.view, static_cast<std::size_t>(at)) : std::nullopt;
        if (!m) {
            Add(out, Finding::BusMessageCountTooHigh);
            beyondData = true;
            break;
        }
        if (RtcIncreasing(stamps, m->stamp, in.slot) == -1)
            Add(out, Finding::BusMessageTimeReversed, static_cast<int>(n));
        if (in.bus1553Body) Step1553Body(*in.bus1553Body, bodyIn, n - 1, at, *m);
        at += kBusMessageHeaderSize + m->length;
    }
    // The body checker is finished even after an early stop.
    if (in.bus1553Body) Finish1553Body(*in.bus1553Body, bodyIn);
    // A stop or any mismatch at the end also reports the count as too low, so a stopped walk
    // raises both findings.
    if (beyondData || at != dataEnd) Add(out, Finding::BusMessageCountTooLow);
    return out;
}

namespace {

// A byte of 0 in the subchannel or total-channel field stands for 256.
struct AnalogFields {
    uint32_t mode, subchanByte, totchanByte, factor;
    bool same;
    uint32_t Subchan() const { return subchanByte ? subchanByte : 256; }
    uint32_t Totchan() const { return totchanByte ? totchanByte : 256; }
};

// Mode from bits 0-1, subchannel from bits 8-15, total channels from bits 16-23, factor from bits
// 24-27, and the same flag from bit 28.
AnalogFields AnalogOf(uint32_t w) {
    return {Bits(w, 0, 3), Bits(w, 8, 0xFF), Bits(w, 16, 0xFF), Bits(w, 24, 0xF), Bits(w, 28, 1) != 0};
}

// Mode and total channels must match the first word. Subchannel numbers may repeat but not fall.
// The same flag may only be set in the first word.
void CheckSubchannelWord(const AnalogFields& first, const AnalogFields& previous, const AnalogFields& w, int number,
                         FindingList& out) {
    if (w.same)
        Add(out, Finding::AnalogSubSameSet,
            number);
    if (w.mode != first.mode)
        Add(out, Finding::AnalogSubModeDiffers,
            number, static_cast<int>(w.mode));
    if (w.totchanByte != first.totchanByte)
        Add(out, Finding::AnalogSubTotchanDiffers,
            number, static_cast<int>(w.totchanByte));
    if (w.Subchan() < previous.Subchan())
        Add(out, Finding::AnalogSubchanNotAscending,
            number, static_cast<int>(w.subchanByte));
}

}  // namespace

FindingList CheckAnalogWords(const ChannelWordInput& in) {
    FindingList out;
    const std::optional<uint32_t> csdw = DataWord(in);
    if (!csdw) return out;
    const AnalogFields first = AnalogOf(*csdw);
    if (first.same && first.factor != 0)
        Add(out, Finding::AnalogFactorWithSame);
    // A single subchannel, or the same flag in the first word, means only one data word to judge.
    if (first.Totchan() <= 1 || first.same) return out;
    const std::size_t wordAt = ch10::ChannelSpecificWordOffset(in.header);
    AnalogFields last = first;
    int lastNumber = 1;
    bool factorZero = first.factor == 0;
    // With 4 total channels, words 2-4 are read at offsets +4, +8 and +12. The walk stops early at
    // the view's end.
    for (uint32_t n = 2; n <= first.Totchan(); ++n) {
        const std::optional<uint32_t> word = in.view.U32(wordAt + 4 * (n - 1));
        if (!word) break;
        const AnalogFields w = AnalogOf(*word);
        CheckSubchannelWord(first, last, w, static_cast<int>(n), out);
        factorZero = factorZero || w.factor == 0;
        last = w;
        lastNumber = static_cast<int>(n);
    }
    // At least one of the words read must carry factor 0.
    if (!factorZero) Add(out, Finding::AnalogNoFactorZero);
    if (last.Totchan() > last.Subchan())
        Add(out, Finding::AnalogTotchanAboveLast,
            lastNumber, static_cast<int>(last.totchanByte), static_cast<int>(last.subchanByte));
    return out;
}

FindingList CheckMessageWord(const ChannelWordInput& in) {
    FindingList out;
    const std::optional<uint32_t> csdw = DataWord(in);
    if (!csdw) return out;
    // Counter from bits 0-15 and message type from bits 16-17. Type 0 is a complete message, 1 a
    // first part, and 2 and 3 later parts.
    const uint32_t counter = Bits(*csdw, 0, 0xFFFF);
    const uint32_t type = Bits(*csdw, 16, 3);
    if (type == 0 && counter == 0) {
        // A first message header marked 0x23 makes an empty complete message legal.
        const std::optional<uint8_t> mark = in.view.U8(ch10::ChannelSpecificWordOffset(in.header) + 6);
        // A missing byte also fails the comparison and raises the finding.
        if (mark != uint8_t{0x23})
            Add(out, Finding::MessageCompleteCounterZero);
    }
    if (type == 1 && counter != 1)
        Add(out, Finding::MessageStartCounterNotOne);
    if ((type == 2 || type == 3) && counter == 1)
        Add(out, Finding::MessageLaterCounterOne);
    return out;
}

FindingList CheckArinc429Word(const ch10::PacketHeader& header, uint32_t csdw) {
    FindingList out;
    // The data length must be 4 bytes of data word plus 8 per counted item, e.g. a count of 3
    // needs 28.
    if (header.dataLength != 8ULL * (csdw & 0xFFFF) + 4)
        Add(out, Finding::ArincLengthMismatch);
    return out;
}

FindingList Check1394Word(uint32_t csdw) {
    FindingList out;
    // Body type from bits 29-31. Type 0 must count no transactions and type 1 exactly one.
    const uint32_t bodyType = Bits(csdw, 29, 7);
    const uint32_t transactions = Bits(csdw, 0, 0xFFFF);
    if (bodyType > 2) Add(out, Finding::Ieee1394BodyTypeUndefined);
    if ((bodyType == 0 && transactions != 0) || (bodyType == 1 && transactions != 1))
        Add(out, Finding::Ieee1394BodyTypeCount);
    return out;
}

FindingList CheckEthernetFrames(const ChannelWordInput& in) {
    FindingList out;
    const std::optional<uint32_t> csdw = DataWord(in);
    if (!csdw) return out;
    const uint32_t frames = *csdw & 0xFFFF;
    const bool counterStamps = (in.header.flags & 0xC0) != 0xC0;
    // The header counter in microseconds, compared with each frame's stamp.
    const auto r = static_cast<int64_t>(HeaderRtcToUsec(in.header));
    std::size_t at = ch10::ChannelSpecificWordOffset(in.header) + 4;
    // A wrong frame count has no finding of its own: the walk ends with the
    // last frame header wholly inside the packet.
    for (uint32_t n = 0; n < frames && in.view.Has(at, 12); ++n) {
        const uint32_t low = *in.view.U32(at);
        const uint32_t high = *in.view.U32(at + 4);
        const uint32_t word = *in.view.U32(at + 8);
        if (counterStamps) {
            const auto t = static_cast<int64_t>(RtcWordsToUsec(low, high));
            // The stamp must lie from the header counter up to 100,000 us after it. It is reported
            // in ticks.
            if (t < r || t - 100000 > r)
                Add(out, Finding::RtcDeviatesFromIntraStamp,
                    t * 10);
        }
        if (Bits(word, 28, 3) != 0) Add(out, Finding::EthernetContentUndefined);
        if (Bits(word, 24, 0xF) > 4) Add(out, Finding::EthernetSpeedInvalid);
        const uint32_t length = Bits(word, 0, 0x3FFF);
        // The 14-bit frame length is padded to even, so a length of 61 advances 12 + 61 + 1 = 74
        // bytes.
        at += 12 + length + (length & 1);
    }
    return out;
}

FindingList CheckChannelSpecificWord(IntraStampTimes& stamps, const ChannelWordInput& in) {
    const std::optional<uint32_t> csdw = DataWord(in);
    // Without a readable data word no type is checked. Types not listed below give no findings.
    if (!csdw) return {};
    using T = ch10::DataType;
    switch (static_cast<T>(in.header.dataType)) {
        case T::PcmF1: return CheckPcmWord(*csdw);
        case T::Mil1553F1: return CheckBus1553Packet(stamps, in);
        case T::AnalogF1: return CheckAnalogWords(in);
        case T::MessageF0: return CheckMessageWord(in);
        case T::Arinc429F0: return CheckArinc429Word(in.header, *csdw);
        case T::Ieee1394F0: return Check1394Word(*csdw);
        case T::EthernetF0: return CheckEthernetFrames(in);
        default: return {};
    }
}

}  // namespace vexa
