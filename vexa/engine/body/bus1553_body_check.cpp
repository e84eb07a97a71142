/*
 * Checks the messages of a MIL-STD-1553 packet body and turns what it finds into findings, then
 * applies the per-packet and per-channel limits when raising them. Walk1553Messages opens a
 * Bus1553BodyPass and feeds it one message header at a time through Step1553Body. It stops when
 * the message count from the channel-specific word runs out or a header reaches past the data,
 * then calls Finish1553Body for the span check and Apply1553Pass to copy the bus counts and the
 * last simulated value back. Each finding carries a family: AddEntry counts findings per family
 * and, once maxPerPacket is passed, folds later ones into textless repeat runs.
 * RaiseBus1553Findings then counts each finding in ErrorAccounting and appends its text while the
 * limits allow it.
 */
#include "engine/body/bus1553_body_check.h"

#include <algorithm>
#include <utility>
#include <optional>

#include "ch10/little_endian.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "engine/body/bus1553_message.h"
#include "engine/findings/raise.h"
#include "engine/units/time_units.h"

namespace vexa {

namespace {

// Block status bits as this file reads them: bit 13 selects bus B and bit 11 marks RT-RT. The
// other bits map to findings through kStatusBits.
constexpr uint16_t kBusB = 1u << 13, kMe = 1u << 12, kRtRt = 1u << 11, kFe = 1u << 10, kTm = 1u << 9;
constexpr uint16_t kLe = 1u << 5, kSe = 1u << 4, kWe = 1u << 3;

// A block status bit and its finding, whose line the block status listing
// writes.
struct StatusBit {
    uint16_t mask;
    Finding finding;
};
// This order sets both the order in which set bits are counted and the order in which AppendTo
// writes their lines.
constexpr StatusBit kStatusBits[] = {
    {kMe, Finding::Bus1553MessageError},   {kFe, Finding::Bus1553FormatError},
    {kTm, Finding::Bus1553ResponseTimeout}, {kLe, Finding::Bus1553WordCountError},
    {kSe, Finding::Bus1553SyncTypeError}, {kWe, Finding::Bus1553InvalidWord},
};

// One message's words, read only inside the message: `count` words from
// `start` lie inside the view.
struct MessageWords {
    // Holds a reference, so the packet view must stay alive while these words are read.
    const ch10::PacketView& view;
    std::size_t start = 0;
    std::size_t count = 0;
    // An index at or past `count` reads as 0, so a message cut short by the data end never reads
    // outside its words.
    uint16_t At(std::size_t i) const { return i < count ? ch10::ReadLe16(view.data() + start + 2 * i) : 0; }
};

// Only the first five families, Gap to SimData, have limit counters; StatusBit and Span are never
// cut off by maxPerPacket.
constexpr bool LimitedFamily(Bus1553Family f) { return static_cast<int>(f) < kBus1553Families; }

// Made in place: a faulty packet adds one for every message. Past the
// packet's limit of its family a finding joins the run of textless ones
// before it; nullptr then, as it has no text to complete.
template <class... V>
Bus1553Finding* AddEntry(Bus1553BodyPass& pass, uint32_t number, Bus1553Family family, const char* format,
                         V... values) {
    std::vector<Bus1553Finding>& out = pass.findings;
    // The count goes up before the comparison. With maxPerPacket 3, the fourth finding of a family
    // in a packet is the first one past the limit.
    if (LimitedFamily(family) && ++pass.familyCounts[static_cast<std::size_t>(family)] > pass.maxPerPacket) {
        // A textless finding joins the last entry only if that entry is a repeat run with the same
        // number and family; otherwise it starts a new run with repeat 1.
        if (!out.empty() && out.back().repeat > 0 && out.back().number == number && out.back().family == family)
            ++out.back().repeat;
        else
            out.push_back({number, family, FindingText(), 0, {}, 1});
        return nullptr;
    }
    // The pointer stays valid only until the next finding is added, so callers use it at once, as
    // AddSimulated does with the dump.
    Bus1553Finding& f = out.emplace_back();
    f.number = number;
    f.family = family;
    f.text = FindingText(format, values...);
    return &f;
}

// A finding's error family is its row's limit.
constexpr Bus1553Family Bus1553FamilyOf(Finding f) {
    // The family is the row's limit minus Bus1553Gap, so the FindingLimit values for 1553 must run
    // in the same order as Bus1553Family.
    return static_cast<Bus1553Family>(static_cast<int>(RowOf(f).limit) - static_cast<int>(FindingLimit::Bus1553Gap));
}
// Checks only that the last family, Span, lines up; the families in between rely on the same
// order.
static_assert(static_cast<int>(FindingLimit::Bus1553Span) - static_cast<int>(FindingLimit::Bus1553Gap) ==
                  static_cast<int>(Bus1553Family::Span),
              "the 1553 limits run in the order of the error families");

template <class... V>
Bus1553Finding* Add(Bus1553BodyPass& pass, Finding f, V... values) {
    const Bus1553Family family = Bus1553FamilyOf(f);
    // A status bit's line belongs to the block status listing, not to it.
    return AddEntry(pass, NumberOf(f), family, family == Bus1553Family::StatusBit ? "" : RowOf(f).line, values...);
}

// Gap 1 is the low byte of gapTimes and gap 2 the high byte; e.g. 0x2A10 gives gap 1 = 16, which
// is out of the 35 to 125 range, and gap 2 = 42. Gap 2 is checked only on RT-RT messages.
void AddGapFindings(Bus1553BodyPass& out, int msg, const BusMessageHeader& h) {
    const int gap1 = h.gapTimes & 0xFF, gap2 = h.gapTimes >> 8;
    if (gap1 < 35 || gap1 > 125)
        Add(out, Finding::Bus1553Gap1OutOfLimits, msg, gap1);
    if ((h.blockStatus & kRtRt) && (gap2 < 35 || gap2 > 125))
        Add(out, Finding::Bus1553Gap2OutOfLimits, msg, gap2);
}

// A message with the message-error bit set skips this check. Otherwise the recorded length must be
// 2 bytes per expected word, e.g. 3 words expect 6 bytes.
void AddByteCount(Bus1553BodyPass& out, int msg, int words, const BusMessageHeader& h) {
    if (h.blockStatus & kMe) return;
    const int expected = 2 * words, recorded = h.length;
    if (recorded < expected)
        Add(out, Finding::Bus1553FewerBytesThanExpected, msg, expected, recorded);
    else if (recorded > expected)
        Add(out, Finding::Bus1553MoreBytesThanExpected, msg, expected, recorded);
}

constexpr uint16_t kStatusErrors = kMe | kFe | kTm | kLe | kSe | kWe;

// The set bits are counted before any other finding of the message, so a
// packet's first counted numbers start with them; their listing comes later.
void CountBlockStatus(Bus1553BodyPass& out, uint16_t status) {
    // Most messages have none of the error bits set and leave here before the table loop.
    if ((status & kStatusErrors) == 0) return;  // the common case, every message
    for (const StatusBit& b : kStatusBits)
        if (status & b.mask) Add(out, b.finding);
}

void ListBlockStatus(Bus1553BodyPass& out, int msg, uint16_t status) {
    if ((status & kStatusErrors) == 0) return;
    // Number 0 marks the listing. A nullptr return, past the packet's BlockStatus limit, means no
    // listing is made; otherwise listedStatus keeps only the error bits, which AppendTo turns into
    // lines.
    if (Bus1553Finding* f = AddEntry(out, 0, Bus1553Family::BlockStatus,
                                "Error: at message %d, following Block Status Word error bit(s) is/are set: \r\n",
                                msg))
        f->listedStatus = static_cast<uint16_t>(status & kStatusErrors);
}

// The message's words as a simulated data text dumps them.
std::vector<uint16_t> DumpWords(const TransferType& t, const MessageWords& w) {
    // Dumps as many words as the transfer type expects, but no more than the message actually
    // holds.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(t.words), w.count);
    std::vector<uint16_t> words(n);
    for (std::size_t i = 0; i < n; ++i) words[i] = w.At(i);
    return words;
}

// Expects the data words to count up by one and to wrap to 0 after 95; `prev` carries over from
// message to message and from packet to packet.
void AddSimulated(Bus1553BodyPass& out, int msg, const TransferType& t, const MessageWords& w,
                  int32_t& prev) {
    for (int k = 0; k < t.dataWords; ++k) {
        const auto pos = static_cast<std::size_t>(t.firstData + k);
        if (pos >= w.count) break;
        const uint16_t word = w.At(pos);
        // With no previous value yet, prev is set to one below the current word, so the first word
        // always matches.
        if (prev == -1) prev = static_cast<int32_t>(word) - 1;
        // After 95 the expected value wraps: prev becomes -1, so the next word must be 0, e.g. 94,
        // 95, 0 gives no finding.
        if (prev == 95) prev = -1;
        if (word != prev + 1)
            if (Bus1553Finding* f = Add(out, Finding::Bus1553SimulatedOutOfOrder,
                                        msg, static_cast<unsigned>(word), static_cast<unsigned>(prev + 1), msg,
                                        t.name))
                f->dump = DumpWords(t, w);
        // Continues from the word actually seen, so one skipped value yields one finding and the
        // check goes on from the new value.
        prev = word;
    }
}

// The start (first message) or end (last message) of the packet's data.
double SpanPoint(double t, int tt, int words, uint16_t gapTimes, bool start) {
    const double gap1 = gapTimes & 0xFF, gap2 = gapTimes >> 8;
    if (start) {
        if (tt == 0) return t - (gap2 + 200.0 * words + gap1);
        if (tt == 2) return t - (gap2 + 200.0 + gap1);
        return t;
    }
    if (tt == 1) return t + gap1 + gap2 + 200.0 * words;
    if (tt == 2) return t + gap1 + gap2 - 200.0 + 200.0 * words;
    return t;
}

}  // namespace

// Writes the text, then one line for each listed status bit in kStatusBits order. Only a SimData
// finding then adds its words in four-digit hex, breaking the line after the 21st word and ending
// with CRLF.
void Bus1553Finding::AppendTo(std::string& out) const {
    text.AppendTo(out);
    for (const StatusBit& b : kStatusBits)
        if (listedStatus & b.mask) out += RowOf(b.finding).line;
    if (family != Bus1553Family::SimData) return;
    for (std::size_t i = 0; i < dump.size(); ++i) {
        platform::AppendFormat(out, "%04x ", dump[i]);
        if (i == 20) out += "\r\n  ";
    }
    out += "\r\n";
}

std::string Bus1553Finding::Str() const {
    std::string out;
    AppendTo(out);
    return out;
}

// dataEnd is the channel-specific word offset plus dataLength, capped at the view size, so no
// message read goes past the view.
Bus1553BodyPass Open1553Body(const Bus1553Input& in, int32_t prevSimValue) {
    Bus1553BodyPass pass;
    pass.checkSimulated = in.checkSimulated;
    pass.prevSimValue = prevSimValue;
    pass.maxPerPacket = in.maxPerPacket;
    const std::size_t csdwAt = ch10::ChannelSpecificWordOffset(in.header);
    pass.dataEnd = std::min<uint64_t>(static_cast<uint64_t>(csdwAt) + in.header.dataLength, in.view.size());
    return pass;
}

namespace {

bool GapOutOfLimits(int gap) { return gap < 35 || gap > 125; }

// Whether the message has anything to say: the checks below in one test,
// so that the common clean message makes no finding machinery run.
bool MessageMayFind(const BusMessageHeader& h, int words, bool timed) {
    const bool gaps = GapOutOfLimits(h.gapTimes & 0xFF) || ((h.blockStatus & kRtRt) && GapOutOfLimits(h.gapTimes >> 8));
    const bool bytes = !(h.blockStatus & kMe) && h.length != 2 * words;
    const bool high = timed && (h.stamp >> 48) != 0;
    return (h.blockStatus & kStatusErrors) != 0 || gaps || bytes || high;
}

// Room for a finding for each message the data can still hold, once the
// first is found: a faulty packet has one for every message.
void ReserveFindings(std::vector<Bus1553Finding>& out, uint64_t at, uint64_t dataEnd) {
    if (out.capacity() != 0 || at >= dataEnd) return;
    out.reserve(static_cast<std::size_t>(std::min<uint64_t>((dataEnd - at) / kBusMessageHeaderSize + 1, 4096)));
}

[[gnu::noinline]] void AddMessageFindings(Bus1553BodyPass& pass, int msg, const BusMessageHeader& h,
                                          const TransferType& type, const MessageWords& words, bool timed) {
    Bus1553BodyPass& out = pass;
    ReserveFindings(pass.findings, words.start, pass.dataEnd);
    CountBlockStatus(out, h.blockStatus);
    AddGapFindings(out, msg, h);
    AddByteCount(out, msg, type.words, h);
    ListBlockStatus(out, msg, h.blockStatus);
    if (timed && ((h.stamp >> 48) & 0xFFFF) != 0)
        Add(out, Finding::Bus1553StampHighNotZero, msg, static_cast<unsigned>((h.stamp >> 48) & 0xFFFF));
    // A mode-code message or a simulated stop carries no simulated data.
    if (pass.checkSimulated && words.count >= 1 && !type.modeCode && words.At(0) != 0x26A2)
        AddSimulated(out, msg, type, words, pass.prevSimValue);
}

}  // namespace

bool Step1553Body(Bus1553BodyPass& pass, const Bus1553Input& in, uint32_t index, uint64_t at,
                  const BusMessageHeader& h) {
    // Once a header has reached past the data, the pass stays closed and turns down every later
    // message.
    if (!pass.open || at + kBusMessageHeaderSize > pass.dataEnd) {
        pass.open = false;
        return false;
    }
    const uint64_t dataAt = at + kBusMessageHeaderSize;
    // The message end is capped at dataEnd, and an odd byte left over is dropped from the word
    // count.
    const uint64_t msgEnd = std::min<uint64_t>(dataAt + h.length, pass.dataEnd);
    const MessageWords words{in.view, static_cast<std::size_t>(dataAt), static_cast<std::size_t>((msgEnd - dataAt) / 2)};
    (h.blockStatus & kBusB) ? ++pass.busB : ++pass.busA;
    const bool hasCommand = words.count >= 1;
    // A message with no words has no command word, so it gets a nameless type that expects one
    // word.
    const TransferType type = hasCommand ? DecodeTransfer(words.At(0), (h.blockStatus & kRtRt) != 0)
                                         : TransferType{"", 1, false, 0, 0};
    const std::optional<double> t = IntraTimeTicks(in.header, h.stamp);
    // Simulated data checks cannot be prefiltered, so when they are on, every message takes the
    // full path.
    if (pass.checkSimulated || MessageMayFind(h, type.words, t.has_value()))
        AddMessageFindings(pass, static_cast<int>(index + 1), h, type, words, t.has_value());
    if (t) {
        // The span needs the first and the last message only.
        pass.last = Bus1553BodyPass::SpanMessage{*t, hasCommand ? type.words : 0, h.gapTimes};
        if (!pass.spanned) pass.first = pass.last;
        pass.spanned = true;
    } else {
        // A single untimed message turns off the span check for the whole packet.
        pass.timed = false;
    }
    return true;
}

void Finish1553Body(Bus1553BodyPass& pass, const Bus1553Input& in) {
    // The time tag kind comes from the top two bits of the channel-specific word, and SpanPoint
    // uses it to choose how it adjusts each stamp.
    const int tt = static_cast<int>(in.csdw >> 30);
    if (pass.timed && pass.spanned) {
        const double start = SpanPoint(pass.first.t, tt, pass.first.words, pass.first.gapTimes, true);
        const double end = SpanPoint(pass.last.t, tt, pass.last.words, pass.last.gapTimes, false);
        // A span above 1000000 is reported scaled by 0.0001 and truncated, e.g. 1500000 gives 150.
        if (end - start > 1000000.0)
            Add(pass, Finding::Bus1553SpanOver100Ms,
                            platform::TruncateToInt32((end - start) * 0.0001));
    }
    pass.complete = true;
}

// Copies the pass results into the slot and the shared simulated value; it is the only place they
// leave the pass.
void Apply1553Pass(const Bus1553BodyPass& pass, Bus1553SlotState& state, int32_t& prevSimValue) {
    state.busA += pass.busA;
    state.busB += pass.busB;
    prevSimValue = pass.prevSimValue;
}

std::vector<Bus1553Finding> Walk1553Messages(const Bus1553Input& in, Bus1553SlotState& state,
                                             int32_t& prevSimValue) {
    Bus1553BodyPass pass = Open1553Body(in, prevSimValue);
    // The message count is the low 24 bits of the channel-specific word; the first header starts 4
    // bytes after that word.
    const uint32_t count = in.csdw & 0xFFFFFF;
    uint64_t at = ch10::ChannelSpecificWordOffset(in.header) + 4;
    for (uint32_t i = 0; i < count; ++i) {
        const auto h = ReadBusMessageHeader(in.view, static_cast<std::size_t>(at));
        // The walk stops at a header that cannot be read or at one Step1553Body turns down; Finish
        // and Apply still run.
        if (!h || !Step1553Body(pass, in, i, at, *h)) break;
        // Moves on by the recorded length, not the capped one, so an overlong message closes the
        // pass at the next step.
        at += kBusMessageHeaderSize + h->length;
    }
    Finish1553Body(pass, in);
    Apply1553Pass(pass, state, prevSimValue);
    return std::move(pass.findings);
}

// An out-of-range slot raises nothing. Packet counts start at zero on each call, while channel
// counts carry over in `state`.
void RaiseBus1553Findings(ErrorAccounting& errors, int slot, const std::vector<Bus1553Finding>& findings,
                          Bus1553SlotState& state, std::string& text) {
    if (slot < 0 || slot >= kChannelSlots) return;
    const auto s = static_cast<std::size_t>(slot);
    std::array<int32_t, kBus1553Families> packetCounts{};
    const int32_t maxP = errors.maxErrorsPerPacket.load(std::memory_order_relaxed);
    const int32_t maxC = errors.maxErrorsPerChannel.load(std::memory_order_relaxed);
    for (const Bus1553Finding& f : findings) {
        if (f.family == Bus1553Family::StatusBit) {
            // Status bit findings skip both limits and are never written.
            errors.RaiseFinding(slot, f.number);  // counted whatever the limits
            continue;
        }
        if (f.family == Bus1553Family::Span) {
            ++errors.chanTimeErrors[s];
            if (errors.CountError(slot, f.number)) f.AppendTo(text);
            continue;
        }
        const auto i = static_cast<std::size_t>(f.family);
        int32_t& pc = packetCounts[i];
        int32_t& cc = state.channelCounts[i];
        // Repeat runs are counted in full and add to the packet count, but have no text to write.
        if (f.repeat > 0) {  // past the packet's limit: counted, never written
            if (f.family == Bus1553Family::BlockStatus)
                errors.CountDetail(slot, Detail::chanBlockStatusErrors, f.repeat);
            else
                errors.RaiseRepeated(slot, f.number, f.repeat);
            pc += static_cast<int32_t>(f.repeat);
            continue;
        }
        bool allowed = true;
        if (f.family == Bus1553Family::BlockStatus)
            errors.CountDetail(slot, Detail::chanBlockStatusErrors);
        else
            allowed = errors.RaiseFinding(slot, f.number) != 0;
        ++pc;
        // A finding is written only if raising allowed it, the channel count is below maxC and the
        // packet count is at most maxP.
        if (!allowed || cc >= maxC || pc > maxP) continue;
        f.AppendTo(text);
        // Reaching maxP prints the packet notice and bumps the channel count; e.g. with maxP 2,
        // the second written finding of a family does this.
        if (pc == maxP) {
            ++cc;
            text += "   *** The occurrence of this error type met the limit in this packet, message output is "
                    "suppressed for remaining of packet data...\r\n";
        }
        // The extra increment lifts the channel count past maxC, so the check above holds back
        // every later finding of this family on the channel.
        if (cc == maxC) {
            ++cc;
            text += "****** The occurrence of this error type met the limit on this channel, message output is "
                    "suppressed for remaining of channel data ...\r\n";
        }
        // Each written byte count finding also raises Bus1553StatusNotShowingError.
        if (f.family == Bus1553Family::ByteCount)
            Raise({errors, slot, text}, Finding::Bus1553StatusNotShowingError);
    }
}

}  // namespace vexa
