/*
 * Checks each minor frame of a PCM format 1 packet against the channel's TMATS record, then turns
 * the results into counted messages within their limits. WalkPcmFrames first works out a Layout
 * from the channel-specific word and the record. It then steps frame by frame: it reads the time
 * stamp and status word just before each frame's data, wraps the frame in FrameWords, and runs the
 * sync, lock, frame ID, frame time and simulated data checks in that order through a FrameContext
 * that appends family-tagged PcmFindings. PcmSlotState carries the previous frame ID, time and
 * simulated value from packet to packet, along with the channel's per-family counts.
 * RaisePcmFindings takes the walk's result, counts each finding in ErrorAccounting and writes the
 * texts the limits allow.
 */
#include "engine/body/pcm_body_check.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "ch10/data_type.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "engine/findings/findings.h"
#include "engine/units/time_units.h"

namespace vexa {

namespace {

// A finding's error family is its row's limit.
constexpr PcmFamily PcmFamilyOf(Finding f) {
    // Subtracting the first PCM limit maps each PCM limit onto its family. This relies on the PCM
    // limits being contiguous and in family order; the assertion below checks only the distance
    // from Sync to Span.
    return static_cast<PcmFamily>(static_cast<int>(RowOf(f).limit) - static_cast<int>(FindingLimit::PcmSync));
}
static_assert(static_cast<int>(FindingLimit::PcmSpan) - static_cast<int>(FindingLimit::PcmSync) ==
                  static_cast<int>(PcmFamily::Span),
              "the PCM limits run in the order of the error families");

// The text is kept as the row's format and values, formatted only if it is written; repeat stays
// 0, so the finding always carries text.
template <class... V>
PcmFinding MakePcmFinding(Finding f, V... values) {
    return {NumberOf(f), PcmFamilyOf(f), FindingText(RowOf(f).line, values...)};
}

// Shifts and masks of TMATS-sized widths: 32 or more bits shift everything
// out and mask nothing out.
uint64_t Shr(uint64_t v, int64_t n) { return n >= 64 || n < 0 ? 0 : v >> n; }
// Any width of 32 or more gives the full 32-bit mask, and a width of 0 or less gives none; 12, for
// example, gives 0xFFF.
uint64_t LowMask(int64_t bits) { return bits >= 32 ? 0xFFFFFFFFull : bits <= 0 ? 0 : (1ull << bits) - 1; }

// The only values accepted for the IDC fields that take part in reading the frame ID.
bool InRange16(int v) { return v >= 1 && v <= 16; }

// The frame's 16-bit words in transmission order (halves of 32-bit words
// exchanged), read only before the data end.
struct FrameWords {
    // Referenced, not owned: the view must outlive the FrameWords.
    const ch10::PacketView& view;
    // Byte offset of the frame's first data word, which is the sync pattern.
    std::size_t start = 0;
    // Reads stop here, so a frame that runs past the packet's data yields none for its tail.
    std::size_t end = 0;
    // Set for 32-bit aligned frames, whose stored word pairs are read swapped.
    bool exchange = false;

    // Word i sits at start + 2i, or at start + 2(i^1) when exchanged: word 0 is then read from
    // byte 2 and word 1 from byte 0. None once the two bytes would reach past end.
    std::optional<uint16_t> Word(int64_t i) const {
        if (i < 0) return std::nullopt;
        const uint64_t at = start + 2 * static_cast<uint64_t>(exchange ? (i ^ 1) : i);
        if (at + 2 > end) return std::nullopt;
        return view.U16(static_cast<std::size_t>(at));
    }
    // Byte k of the stream: each word's upper byte first.
    std::optional<uint8_t> Byte(int64_t k) const {
        // Byte k comes from word k/2 after any exchange: byte 0 is word 0's upper byte and byte 1
        // its lower.
        const auto w = Word(k / 2);
        if (!w) return std::nullopt;
        return static_cast<uint8_t>((k % 2 == 0) ? (*w >> 8) : (*w & 0xFF));
    }
};

// The sync pattern split as the frame stores it, so the recorded and expected values are compared
// part by part.
struct SyncParts {
    uint64_t high = 0;
    uint64_t low = 0;
};

// The shift that brings the pattern's high part down to bit 0. A 20-bit pattern gives 10. At 16
// bits or fewer it is 64, which Shr turns into 0, so there is no high part.
int64_t HighShift(const PCM_CHAN_INFO& r, bool packed) {
    const int64_t l = r.SyncPatternLength;
    if (l == 32) return 16;
    if (l == 24) return packed ? 8 : 12;
    if (l <= 16) return 64;  // no high part
    return l / 2;
}

// The masked TMATS pattern is split the same way RecordedSync splits the frame's words.
SyncParts ExpectedSync(const PCM_CHAN_INFO& r, bool packed) {
    const uint64_t p = static_cast<uint64_t>(r.SyncPattern & r.SyncMask);
    const int64_t l = r.SyncPatternLength;
    // Up to 16 bits the whole masked pattern is the low part.
    if (l <= 16) return {0, p};
    const int64_t shift = HighShift(r, packed);
    // Width of the low part: 24 bits give 8 packed or 12 unpacked, 32 bits give 16, and other
    // lengths give the larger half (l - l/2).
    const int64_t lowBits = l == 24 ? (packed ? 8 : 12) : (l == 32 ? 16 : l - l / 2);
    // For a 24-bit unpacked pattern p the result is {(p >> 12) & 0xFFF, p & 0xFFF}; for a 32-bit
    // pattern it is {p >> 16, p & 0xFFFF}.
    return {Shr(p, shift) & (l == 24 && !packed ? 0xFFF : 0xFFFFFFFFull), p & LowMask(lowBits)};
}

struct Layout {
    // Offset of the first frame's data, just past the channel-specific word and the first
    // intra-packet header.
    std::size_t firstData = 0;
    // The header's data end, held within the bytes the view has.
    std::size_t dataEnd = 0;
    // Bytes from one frame's data to the next, including the intra-packet header in between.
    int64_t step = 0;
    int64_t frameBytes = 0;  // BitsInMinorFrame / 8
    bool packed = false;
    bool align32 = false;
    // The same for every frame of the packet: worked out once.
    SyncParts expectedSync;
    // Expected time from one frame's start to the next, from the record's bit rate.
    double framePeriod = 0;  // 10ths of a microsecond
    // The allowed deviation from framePeriod, in the same unit.
    double timeTolerance = 0;
};

// Rounds a non-negative v up to a multiple of m: RoundUp(30, 4) = 32.
int64_t RoundUp(int64_t v, int64_t m) { return (v + m - 1) / m * m; }

std::optional<Layout> FrameLayout(const PcmBodyInput& in) {
    const PCM_CHAN_INFO& r = in.record;
    // Bits 18 to 20 of the channel-specific word give the mode: 1 is unpacked and 2 is packed. Any
    // other mode has no frame layout, so the walk reports nothing.
    const uint32_t mode = (in.csdw >> 18) & 7;
    if (mode != 1 && mode != 2) return std::nullopt;  // no layout for throughput or no mode
    Layout l;
    l.packed = mode == 2;
    // Bit 21 selects 32-bit alignment, which also makes each intra-packet header 12 bytes instead
    // of 10.
    l.align32 = (in.csdw & (1u << 21)) != 0;
    const std::size_t csdwAt = ch10::ChannelSpecificWordOffset(in.header);
    // The 4 bytes of the channel-specific word, then the first frame's intra-packet header.
    l.firstData = csdwAt + 4 + (l.align32 ? 12 : 10);
    // Computed in 64 bits so that a large data length cannot wrap before it is held to the view's
    // size.
    const uint64_t end = static_cast<uint64_t>(csdwAt) + in.header.dataLength;
    l.dataEnd = static_cast<std::size_t>(std::min<uint64_t>(end, in.view.size()));
    const int64_t spl = r.SyncPatternLength, words = r.NumWords, bimf = r.BitsInMinorFrame;
    if (!l.packed) {
        if (!l.align32) {
            // Two bytes per word, one more word for a sync over 16 bits and another over 32, plus
            // the 10-byte header. For 10 words and a 24-bit sync: 20 + 2 + 10 = 32.
            l.step = words * 2 + (spl > 16 ? 2 : 0) + (spl > 32 ? 2 : 0) + 10;
        } else {
            // With words over 16 bits each word (and a sync over 32 bits) takes 4 bytes. The
            // 12-byte header is added and the total is rounded up to 4.
            l.step = r.WordLength <= 16 ? words * 2 + (spl > 16 ? 2 : 0) + (spl > 32 ? 2 : 0) + 12
                                        : words * 4 + (spl > 32 ? 4 : 0) + 12;
            l.step = RoundUp(l.step, 4);
        }
    } else {
        // Packed frames are their bit count plus the header's 80 or 96 bits, in bytes rounded
        // down, then rounded up to 2 or 4. For 200 bits unaligned: 280 / 8 = 35, which rounds up
        // to 36.
        l.step = l.align32 ? RoundUp((bimf + 96) / 8, 4) : RoundUp((bimf + 80) / 8, 2);
    }
    l.frameBytes = bimf / 8;
    // Non-positive layouts would walk backwards or for ever.
    if (l.step <= 0 || bimf <= 0 || words <= 0) return std::nullopt;
    l.expectedSync = ExpectedSync(r, l.packed);
    // Bits times 10^7 over bits per second gives tenths of a microsecond: 1000 bits at 1,000,000
    // bit/s gives 10000, which is 1 ms.
    l.framePeriod = static_cast<double>(r.BitsInMinorFrame) * 10000000.0 / r.BitRate;
    // The tolerance is given in microseconds; multiplying by 10 gives tenths.
    l.timeTolerance = static_cast<double>(in.intraPacketTolerance) * 10.0;
    return l;
}

// Sync patterns over 16 bits take the first two words as high and low. At 24 bits, packed frames
// keep all of word 0 and the upper byte of word 1, and unpacked frames keep 12 low bits of each.
// Both parts are then masked the way ExpectedSync masks the pattern. None when word 0 (or word 1,
// where it is needed) lies past the data end.
std::optional<SyncParts> RecordedSync(const PCM_CHAN_INFO& r, bool packed, const FrameWords& fw) {
    const int64_t l = r.SyncPatternLength;
    SyncParts s;
    if (l > 16) {
        const auto w0 = fw.Word(0), w1 = fw.Word(1);
        if (!w0 || !w1) return std::nullopt;
        s.high = *w0;
        s.low = *w1;
        if (l == 24) {
            s.high = packed ? *w0 : (*w0 & 0xFFF);
            s.low = packed ? (*w1 >> 8) : (*w1 & 0xFFF);
        }
    } else {
        const auto w0 = fw.Word(0);
        if (!w0) return std::nullopt;
        // An 8-bit pattern fills only the upper byte of the first word.
        s.low = l == 8 ? (*w0 >> 8) : *w0;
    }
    s.high &= Shr(r.SyncMask, HighShift(r, packed));
    s.low &= (r.SyncMask & 0xFFFFu);
    return s;
}

// The frame ID counter, 16 bits; none when not wholly before the data end.
std::optional<uint16_t> ReadFrameId(const PCM_CHAN_INFO& r, const Layout& l, const FrameWords& fw) {
    // Bytes the sync takes, rounded down to an even number: a 24-bit sync gives 3, which becomes
    // 2.
    int64_t base = r.SyncPatternLength / 8;
    if (base % 2 != 0) base -= 1;
    const int64_t pos = r.FrameIDPosition;
    if (pos < 1) return std::nullopt;
    // With 16-bit or unpacked words the ID is a whole word: word base/2 + position - 1.
    if (r.WordLength == 16 || !l.packed) {
        const auto w = fw.Word(base / 2 + pos - 1);
        if (!w) return std::nullopt;
        return *w;
    }
    // Packed 8-bit words hold the ID in one byte. An IDC length under 8 keeps only its top bits: a
    // length of 4 keeps the byte & 0xF0.
    if (r.WordLength == 8) {
        const auto b = fw.Byte(base + pos - 1);
        if (!b) return std::nullopt;
        if (InRange16(r.IDCStartBit) && InRange16(r.IDCLength) && r.IDCLength < 8)
            return static_cast<uint16_t>(*b & (0xFF << (8 - r.IDCLength)) & 0xFF);
        return *b;
    }
    // Width of the ID: the first of IDC length, IDC word length and word length that lies in
    // 1..16. None if no field qualifies.
    int64_t len = 0;
    for (int v : {static_cast<int>(r.IDCLength), static_cast<int>(r.IDCWordLength), static_cast<int>(r.WordLength)})
        if (InRange16(v)) {
            len = v;
            break;
        }
    if (len == 0) return std::nullopt;
    // Bit numbers count from 1 at the byte at `base`. With 12-bit words, position 3 and start bit
    // 1: first = 25 and last = 36.
    const int64_t first = (pos - 1) * r.WordLength + (InRange16(r.IDCStartBit) ? r.IDCStartBit : 1);
    const int64_t last = first + len - 1;
    if (first < 1) return std::nullopt;
    // Gather the bytes the bits need, in transmission order.
    const int64_t lastByte = (last - 1) / 8;
    std::vector<uint8_t> bytes;
    for (int64_t k = 0; k <= lastByte; ++k) {
        const auto b = fw.Byte(base + k);
        if (!b) return std::nullopt;
        bytes.push_back(*b);
    }
    return static_cast<uint16_t>(GetBits(bytes, first, last));
}

// What every check of one frame needs. Add writes through the references to the walk's output and
// to its per-packet family counts.
struct FrameContext {
    const PcmBodyInput& in;
    const Layout& layout;
    const FrameWords& fw;
    // One-based number of the frame within the packet.
    int frame = 0;
    int fid = -1;  // printed when unreadable
    // The intra-packet header's status word; bits 12-13 hold major lock and bits 14-15 minor lock.
    uint16_t status = 0;
    std::vector<PcmFinding>& out;
    std::array<int32_t, kPcmFamilies>& familyCounts;  // the packet's findings so far

    // Minor frame lock counts as InLock only when both bits 14 and 15 are set.
    bool MinorInLock() const { return ((status >> 14) & 3) == 3; }
    template <class... V>
    void Add(Finding finding, V... values) const {
        const uint32_t n = NumberOf(finding);
        const PcmFamily f = PcmFamilyOf(finding);
        // Room for one a frame, once the first is found: a faulty packet
        // has one for every frame.
        if (out.capacity() == 0) out.reserve(ReserveFor());
        // Past the packet's limit a frame time or simulated data finding
        // joins the run of textless ones before it.
        if ((f == PcmFamily::FrameTime || f == PcmFamily::SimData) &&
            ++familyCounts[static_cast<std::size_t>(f)] > in.maxPerPacket) {
            // Consecutive textless findings with the same number and family are merged into one
            // entry. With a limit of 5, the 6th and 7th frame time findings of one number become a
            // single entry with repeat 2.
            if (!out.empty() && out.back().repeat > 0 && out.back().number == n && out.back().family == f)
                ++out.back().repeat;
            else
                out.push_back({n, f, FindingText(), 1});
            return;
        }
        out.push_back(MakePcmFinding(finding, values...));
    }
    std::size_t ReserveFor() const {
        // Frames still ahead of this one, plus one more and one as a margin, capped at 4096. With
        // 1000 bytes left and a step of 32: 31 + 1 + 1 = 33.
        const uint64_t left = layout.dataEnd > fw.start ? (layout.dataEnd - fw.start) / static_cast<uint64_t>(layout.step) + 1 : 1;
        return static_cast<std::size_t>(std::min<uint64_t>(left + 1, 4096));
    }
};

void CheckSync(const FrameContext& c) {
    const PCM_CHAN_INFO& r = c.in.record;
    const auto rec = RecordedSync(r, c.layout.packed, c.fw);
    if (!rec) return;
    const SyncParts& exp = c.layout.expectedSync;
    // The MI and MA checks below apply only to the packet's first frame.
    const bool first = c.frame == 1;
    // Bits 28 and 29 of the channel-specific word are the minor and major frame indicators.
    const bool mi = (c.in.csdw & (1u << 28)) != 0, ma = (c.in.csdw & (1u << 29)) != 0;
    // On a match, the only report is a first frame whose minor frame indicator is clear.
    if (rec->high == exp.high && rec->low == exp.low) {
        if (first && !mi)
            c.Add(Finding::PcmSyncFoundMiClear, c.frame);
        return;
    }
    const auto tmats = static_cast<unsigned>(r.SyncPattern & r.SyncMask);
    const bool unpacked24 = r.SyncPatternLength == 24 && !c.layout.packed;
    if (r.SyncPatternLength == 24 && c.layout.packed) {
        c.Add(Finding::PcmSyncMismatch24, c.frame, static_cast<unsigned>(rec->high), static_cast<unsigned>(rec->low),
              tmats);
    } else if (!c.layout.packed || unpacked24) {
        // Unpacked parts are joined back into one value: at 24 bits (high << 12) | low, at 32 bits
        // (high << 16) | low. The shift is capped at 63 to stay defined.
        const uint64_t v = (rec->high << std::min<int64_t>(r.SyncPatternLength / 2, 63)) | rec->low;
        const uint64_t shown = r.SyncPatternLength / 2 >= 32 ? rec->low : v;
        c.Add(Finding::PcmSyncMismatchUnpacked, c.frame, static_cast<unsigned>(shown & 0xFFFFFFFFu), tmats);
    } else {
        c.Add(Finding::PcmSyncMismatchPacked, c.frame, static_cast<unsigned>(rec->high),
              static_cast<unsigned>(rec->low), tmats);
    }
    if (first && mi) c.Add(Finding::PcmSyncMismatchMiSet, c.frame);
    if (first && ma) c.Add(Finding::PcmSyncMismatchMaSet, c.frame);
    if (((c.status >> 12) & 3) == 3) c.Add(Finding::PcmSyncMismatchMajorInLock, c.frame);
    if (c.MinorInLock()) c.Add(Finding::PcmSyncMismatchMinorInLock, c.frame);
}

// A major lock field of 1 and a minor lock field of 0 or 1 are each reported.
void CheckLockStatus(const FrameContext& c) {
    if (((c.status >> 12) & 3) == 1) c.Add(Finding::PcmMajorLockReserved, c.frame);
    if (((c.status >> 14) & 3) <= 1) c.Add(Finding::PcmMinorLockReserved, c.frame);
}

// `outOfSequence` and the two findings after it in the list: out of
// sequence, that with minor lock InLock, in sequence without it.
constexpr bool FollowedByItsPair(Finding f) {
    // The sequence checks reach the in-lock and in-sequence variants by their places after the
    // out-of-sequence finding. This checks that those places hold the next two numbers.
    return NumberOf(Next(f, 1)) == NumberOf(f) + 1 && NumberOf(Next(f, 2)) == NumberOf(f) + 2;
}
static_assert(FollowedByItsPair(Finding::PcmFidUpAfterEndOutOfSequence) &&
              FollowedByItsPair(Finding::PcmFidUpOutOfSequence) &&
              FollowedByItsPair(Finding::PcmFidDownAfterEndOutOfSequence) &&
              FollowedByItsPair(Finding::PcmFidDownOutOfSequence));
// Out of sequence: the base finding, plus its in-lock variant under minor lock. In sequence but
// without minor lock: the third finding. In sequence and in lock: nothing.
void SequenceFinding(const FrameContext& c, Finding outOfSequence, bool inSequence) {
    const bool inLock = c.MinorInLock();
    if (!inSequence) {
        c.Add(outOfSequence, c.frame, c.fid);
        if (inLock) c.Add(Next(outOfSequence, 1), c.frame, c.fid);
    } else if (!inLock) {
        c.Add(Next(outOfSequence, 2), c.frame, c.fid);
    }
}

void CheckFrameId(const FrameContext& c, PcmSlotState& state) {
    const PCM_CHAN_INFO& r = c.in.record;
    const int fid = c.fid;
    // Both are read as 16-bit values, so they compare like the 16-bit ID.
    const int init = static_cast<uint16_t>(r.IDCInitialValue), end = static_cast<uint16_t>(r.IDCEndValue);
    const bool down = r.IDCDirection == 1;
    // Counting down, the ID must lie in [end, init]; counting up, in [init, end].
    const bool out = down ? (fid < end || fid > init) : (fid > end || fid < init);
    if (out) {
        c.Add(Finding::PcmFidOutOfBound, c.frame, fid);
        if (c.MinorInLock()) c.Add(Finding::PcmFidOutOfBoundInLock, c.frame, fid);
    }
    if (state.prevFrameId != -1) {
        // After the end value the counter must restart at the initial value; otherwise it must
        // move by one. Counting up from 1 to 16: after 16 comes 1, and after 5 comes 6. The end
        // test runs first so the restart is not taken as a skip.
        if (state.prevFrameId == end)
            SequenceFinding(c, down ? Finding::PcmFidDownAfterEndOutOfSequence : Finding::PcmFidUpAfterEndOutOfSequence,
                            fid == init);
        else
            SequenceFinding(c, down ? Finding::PcmFidDownOutOfSequence : Finding::PcmFidUpOutOfSequence,
                            fid == state.prevFrameId + (down ? -1 : 1));
    }
    // Only frames whose ID could be read update it, so an unreadable frame is passed over rather
    // than breaking the sequence.
    state.prevFrameId = fid;
}

void CheckFrameTime(const FrameContext& c, std::optional<double> t, uint64_t stamp, PcmSlotState& state) {
    const PCM_CHAN_INFO& r = c.in.record;
    // With two or more frames the messages also carry the frame ID.
    const bool withFid = r.NumFrames >= 2;
    if (t && state.prevFrameTime != -1.0) {
        const double period = c.layout.framePeriod;
        const double tol = c.layout.timeTolerance;
        const double delta = std::fabs(*t - state.prevFrameTime);
        // With a period of 10000 and a tolerance of 50, a delta of 10100 is reported, with
        // expected prev + 10000 and an offset of 100.
        if (delta < period - tol || delta > period + tol) {
            const double expect = state.prevFrameTime + period;
            const double off = std::fabs(expect - *t);
            if (withFid)
                c.Add(Finding::PcmFidFrameTimeDiffers, c.frame, c.fid, *t, expect, off);
            else
                c.Add(Finding::PcmFrameTimeDiffers, c.frame, *t, expect, off);
        }
    }
    // An untimed frame clears the previous time, so the next timed frame has nothing to be
    // compared with.
    state.prevFrameTime = t ? *t : -1.0;
    if (t) {
        // The stamp's top 16 bits, above its 48-bit counter, are reported when they are non-zero,
        // but only for frames that have a time.
        const unsigned high = static_cast<unsigned>((stamp >> 48) & 0xFFFF);
        if (high != 0 && withFid)
            c.Add(Finding::PcmFidStampHighNotZero, c.frame, c.fid, high);
        else if (high != 0)
            c.Add(Finding::PcmStampHighNotZero, c.frame, high);
    }
}

void CheckSimulated(const FrameContext& c, PcmSlotState& state) {
    const PCM_CHAN_INFO& r = c.in.record;
    int64_t base = r.SyncPatternLength / 8;
    if (base % 2 != 0) base -= 1;
    // Index of the first word after the sync.
    const int64_t first = base / 2;
    const bool hasFid = r.NumFrames > 1;
    // With no previous value and the ID as the first word, the word after the ID, minus one, seeds
    // the sequence, so that word itself is the expected one.
    if (state.prevSimValue == -1 && hasFid && r.FrameIDPosition == 1) {
        if (const auto w = c.fw.Word(first + 1)) state.prevSimValue = static_cast<int32_t>(*w) - 1;
    }
    // Reads NumWords - 1 words starting after the sync, stopping at the data end.
    for (int64_t k = 0; k < static_cast<int64_t>(r.NumWords) - 1; ++k) {
        const auto w = c.fw.Word(first + k);
        if (!w) break;
        // After 0xFFFF the expected next value is 0.
        if (state.prevSimValue == 0xFFFF) state.prevSimValue = -1;
        // The frame ID word is not part of the simulated count.
        if (hasFid && k == r.FrameIDPosition - 1) continue;
        const int32_t expect = state.prevSimValue + 1;
        if (*w != expect && hasFid)
            c.Add(Finding::PcmFidSimulatedOutOfOrder, c.frame, c.fid, static_cast<unsigned>(*w),
                  static_cast<unsigned>(expect));
        else if (*w != expect)
            c.Add(Finding::PcmSimulatedOutOfOrder, c.frame, static_cast<unsigned>(*w), static_cast<unsigned>(expect));
        // The sequence follows the word actually read, so a single jump gives one finding, not one
        // for every word after it.
        state.prevSimValue = *w;
    }
}

}  // namespace

// Bits are numbered from 1 at the top bit of bytes[0]. With {0xAB, 0xCD} and bits 5..12, the
// result is 0xBC.
uint32_t GetBits(std::span<const uint8_t> bytes, int64_t first, int64_t last) {
    if (first < 1 || last < first || last - first >= 32) return 0;
    if (static_cast<uint64_t>(last) > static_cast<uint64_t>(bytes.size()) * 8) return 0;
    uint32_t v = 0;
    for (int64_t bit = first; bit <= last; ++bit) {
        const uint8_t b = bytes[static_cast<std::size_t>((bit - 1) / 8)];
        v = (v << 1) | ((b >> (7 - (bit - 1) % 8)) & 1u);
    }
    return v;
}

int CheckPcmTmatsAttributes(const PCM_CHAN_INFO& r, uint8_t dataType, std::string& text) {
    // Other data types pass unchecked.
    if (dataType != ch10::Code(ch10::DataType::PcmF1)) return 0;
    const char* head = "Warning: TMATS info indicates that ";
    // The message replaces anything already in `text`.
    auto bad = [&](const char* name, const char* form, long long value) {
        text = head;
        text += name;
        text += " = ";
        text += platform::Format(form, value);
        text += " is invalid, packet's data validation is suppressed for this channel\r\n";
        return -1;
    };
    // Only the first invalid field is reported, in this order.
    if (r.BitRate <= 0) return bad("BitRate", "%lld", r.BitRate);
    if (r.BitsInMinorFrame <= 0) return bad("BitsInMinorFrame", "%lld", r.BitsInMinorFrame);
    if (r.NumFrames <= 0) return bad("NumFrames", "%lld", r.NumFrames);
    if (r.NumWords <= 0) return bad("NumWords", "%lld", r.NumWords);
    if (r.SyncMask == 0) return bad("SyncMask", "%llX", r.SyncMask);
    if (r.SyncPattern == 0) return bad("SyncPattern", "%llX", r.SyncPattern);
    if (r.SyncPatternLength <= 0) return bad("SyncPatternLength", "%lld", r.SyncPatternLength);
    if (r.WordLength <= 0) return bad("WordLength", "%lld", r.WordLength);
    // A single-frame record has no frame ID, so the ID fields are not checked.
    if (r.NumFrames == 1) return 0;
    if (r.FrameIDPosition <= 0 || r.FrameIDPosition > r.NumWords)
        return bad("FrameIDPosition", "%lld", r.FrameIDPosition);
    if (r.IDCLength <= 0) return bad("IDCLength", "%lld", r.IDCLength);
    if (r.IDCStartBit <= 0) return bad("IDCStartBit", "%lld", r.IDCStartBit);
    if (r.IDCWordLength <= 0) return bad("IDCWordLength", "%lld", r.IDCWordLength);
    return 0;
}

std::vector<PcmFinding> WalkPcmFrames(const PcmBodyInput& in, PcmSlotState& state) {
    std::vector<PcmFinding> out;
    const auto layout = FrameLayout(in);
    if (!layout) return out;
    const PCM_CHAN_INFO& r = in.record;
    // Each frame's data follows its own intra-packet header of this size directly.
    const std::size_t iphSize = layout->align32 ? 12 : 10;
    std::optional<double> firstT, lastT;
    std::array<int32_t, kPcmFamilies> familyCounts{};
    bool allTimed = true;
    int frame = 0;
    // A frame is checked only when all its frameBytes fit before the data end.
    for (uint64_t data = layout->firstData;
         data + static_cast<uint64_t>(layout->frameBytes) <= layout->dataEnd;
         data += static_cast<uint64_t>(layout->step)) {
        ++frame;
        const std::size_t iph = static_cast<std::size_t>(data) - iphSize;
        // Unreadable header fields count as 0.
        const uint64_t stamp = in.view.U64(iph).value_or(0);
        const FrameWords fw{in.view, static_cast<std::size_t>(data), layout->dataEnd, layout->align32};
        FrameContext c{in, *layout, fw, frame, -1, in.view.U16(iph + 8).value_or(0), out, familyCounts};
        // Only records with more than one minor frame carry a frame ID.
        const std::optional<uint16_t> fid = r.NumFrames > 1 ? ReadFrameId(r, *layout, fw) : std::nullopt;
        if (fid) c.fid = *fid;
        CheckSync(c);
        CheckLockStatus(c);
        if (fid) CheckFrameId(c, state);
        // None when no time can be derived from the stamp; that frame then clears the frame time
        // sequence.
        const std::optional<double> t = IntraTimeTicks(in.header, stamp);
        CheckFrameTime(c, t, stamp, state);
        if (!t) allTimed = false;
        if (!firstT) firstT = t;
        lastT = t;
        if (in.checkSimulated && r.FrameVariant == 0) CheckSimulated(c, state);
    }
    // The span covers the frames' time spread plus one average interval. For 11 frames spread over
    // 1,000,000 tenths of a microsecond: 100000 + 1000000 = 1,100,000, reported as 110 ms. Span
    // findings bypass the per-packet family counts.
    if (frame > 1 && allTimed && firstT && lastT) {
        const double d = *lastT - *firstT;
        const double span = d / (frame - 1) + d;
        if (span > 1000000.0)
            out.push_back(MakePcmFinding(Finding::PcmSpanOver100Ms, platform::TruncateToInt32(span * 0.0001)));
    }
    return out;
}

void RaisePcmFindings(ErrorAccounting& errors, int slot, const std::vector<PcmFinding>& findings,
                      PcmSlotState& state, std::string& text) {
    // Packet counts start afresh on every call; channel counts persist in `state`.
    std::array<int32_t, kPcmFamilies> packetCounts{};
    const int32_t maxP = errors.maxErrorsPerPacket.load(std::memory_order_relaxed);
    const int32_t maxC = errors.maxErrorsPerChannel.load(std::memory_order_relaxed);
    for (const PcmFinding& f : findings) {
        // Span findings are written whenever RaiseFinding allows, with no family limit.
        if (f.family == PcmFamily::Span) {
            if (errors.RaiseFinding(slot, f.number)) f.text.AppendTo(text);
            continue;
        }
        const auto i = static_cast<std::size_t>(f.family);
        int32_t& pc = packetCounts[i];
        int32_t& cc = state.channelCounts[i];
        switch (f.family) {
            case PcmFamily::MiBit:
            case PcmFamily::MaBit:
                // The detail count must not stop at the limit while other families count on.
                errors.TallyFinding(slot, f.number);
                // Once a message is written, the packet count is set to the limit, so
                // NoteErrorLimit writes the packet notice, counts one toward the channel and moves
                // the packet count past the limit. That permits at most one such message per
                // packet.
                if (cc < maxC && errors.CountError(slot, f.number) && pc <= maxP) {
                    f.text.AppendTo(text);
                    pc = maxP;
                    errors.NoteErrorLimit(pc, cc, text);
                }
                break;
            case PcmFamily::FrameTime:
            case PcmFamily::SimData:
                // Repeats count the same as single findings, but cannot write text.
                if (f.repeat > 0) {  // past the packet's limit: counted, never written
                    errors.TallyRepeated(slot, f.number, f.repeat);
                    pc += static_cast<int32_t>(f.repeat);
                    break;
                }
                errors.TallyFinding(slot, f.number);
                // The count goes up before the test, so with a limit of 5 the 1st to the 5th are
                // written and the 5th gets the packet notice. The channel count rises once per
                // packet that reaches the limit.
                ++pc;
                if (cc < maxC && pc <= maxP && errors.CountError(slot, f.number)) {
                    f.text.AppendTo(text);
                    if (pc == maxP) {
                        ++cc;
                        text += "   *** The occurrence of this error type met the limit in this packet, message "
                                "output is suppressed for remaining of packet data...\r\n";
                    }
                    if (cc == maxC) {
                        ++cc;
                        text += "****** The occurrence of this error type met the limit on this channel, message "
                                "output is suppressed for remaining of channel data ...\r\n";
                    }
                }
                break;
            default:
                // Texts are written while the packet count is 0 through the limit; NoteErrorLimit
                // raises it after each. With a limit of 5, six texts are written, the last
                // followed by the notice.
                if (errors.RaiseFinding(slot, f.number) && cc < maxC && pc <= maxP) {
                    f.text.AppendTo(text);
                    errors.NoteErrorLimit(pc, cc, text);
                }
                break;
        }
    }
}

}  // namespace vexa
