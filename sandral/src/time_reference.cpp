/*
 * Converts packet counter times into IRIG time per channel group. SetGroupBits decides how many
 * top bits of a channel ID name its group. A time packet stores its group's IRIG time and counter
 * time through update_time_reference, and compute_packet_irig_time adds a packet's counter
 * distance from that stored counter time to the stored IRIG time, after a backward search when the
 * group has none. All of this lives in the process-wide TimeState, so the currentGroup left by one
 * call is the group the next channel-less call (IPTS, 1553 message times) uses.
 */
#include "time_reference.h"

#include "body_cursor.h"
#include "ch10/data_type.h"
#include "sandral_state.h"
#include "time_convert.h"

namespace sandral {

namespace {

TimeState& Time() { return State().time; }

// Ticks that do not fit int64 wrap as the 32-bit Windows build converted them.
int64_t AsSigned(uint64_t v) { return static_cast<int64_t>(v); }

// The group comes from whatever header was handled last, not from the caller. A time before the
// reference's IRIG start is shown as 0.
char* PutRelativeToIrig(char* o, double usec) {
    const TimeState& t = Time();
    double time = usec - t.timeRefRtc[t.currentGroup] + t.timeRefIrig[t.currentGroup];
    if (time < 0) time = 0;
    return put_usec_time(o, time);
}

}  // namespace

void SetGroupBits(const CHAN_INFO* record) {
    TimeState& t = Time();
    int bits = record ? record->SourceBits : 0;
    if (bits < 0 || bits > 8) bits = 0;
    // With 3 bits, the mask is 0xE000 and the shift 13, so channel 0x6123 is group 3. With 0 bits,
    // mask 0 and shift 16 put every channel in group 0. The 8-bit limit keeps every group below
    // kGroupCount.
    t.groupMask = bits == 0 ? 0 : static_cast<uint16_t>(0xFFFFu << (16 - bits));
    t.groupShift = 16 - bits;
    // Remembered search results belong to one grouping, so they are dropped when it changes.
    t.searched = ReferenceMemory{};
}

uint16_t GroupOf(uint16_t channelId) {
    const TimeState& t = Time();
    return static_cast<uint16_t>((channelId & t.groupMask) >> t.groupShift);
}

std::optional<TimePacketData> ReadTimeData(const ch10::PacketView& view, const ch10::PacketHeader& header) {
    BodyCursor c(view, ch10::ChannelSpecificWordOffset(header));
    TimePacketData d;
    d.csdw = c.U32();
    d.time = {c.U16(), c.U16(), c.U16()};
    if (c.Truncated()) return std::nullopt;
    return d;
}

void update_time_reference(const ch10::PacketView& view, const ch10::PacketHeader& header, TimeScan scan) {
    TimeState& t = Time();
    if (header.channelId != 0) t.currentGroup = GroupOf(header.channelId);
    else if (scan == TimeScan::Walk) t.currentGroup = 0;
    const auto d = ReadTimeData(view, header);
    if (!d) return;
    const uint16_t g = t.currentGroup;
    t.timeRefCsdw[g] = d->csdw;
    t.timeRefIrig[g] = irig_time_to_usec(d->csdw, d->time);
    t.timeRefValid[g] = 1;
    t.timeRefRtc[g] = packet_rtc_to_usec(header);
}

ComputedTime compute_packet_irig_time(const ch10::PacketHeader& header) {
    TimeState& t = Time();
    if (header.channelId != 0) t.currentGroup = GroupOf(header.channelId);
    const uint16_t g = t.currentGroup;
    const double rtc = packet_rtc_to_usec(header);
    // Channel 0 has no group of its own, so its search accepts a time packet of any group.
    if (!t.timeRefValid[g]) FindReferenceBackward(g, header.channelId == 0);
    double time = 0;
    t.deltaTimeMs = 0;
    const bool had = t.timeRefValid[g] != 0;
    if (had) {
        time = (rtc - t.timeRefRtc[g]) + t.timeRefIrig[g];
        // Delta is in milliseconds and is only set once a packet has been printed before, so the
        // first printed packet shows none.
        if (t.showDeltaTime) t.deltaTimeMs = (time - t.previousPacketTime) / 1000;
    }
    t.packetIrigTime = time;
    t.lastHadReference = had;
    return {format_usec_time(time), had};
}

char* put_ipts_time(char* o, uint64_t stamp) { return PutRelativeToIrig(o, rtc_ticks_to_usec(AsSigned(stamp))); }

std::string ipts_to_irig_text(uint64_t stamp) {
    char text[kUsecTimeRoom];
    return std::string(text, put_ipts_time(text, stamp));
}

char* put_1553_message_time(char* o, uint64_t stamp, int wordCount, int timeTagMode, uint16_t gapWord, bool rtToRt) {
    double usec;
    // Mode 0 backs off 20 per data word plus the gap bytes in tenths: 3 words with gap bytes 50
    // and 30 on an RT-to-RT message take 60 + 5 + 3 = 68 off.
    if (timeTagMode == 3) {
        usec = static_cast<double>(AsSigned(stamp));
    } else {
        usec = rtc_ticks_to_usec(AsSigned(stamp));
        if (timeTagMode == 0) {
            const int gap1 = (gapWord & 0xFF) / 10;
            const int gap2 = rtToRt ? (gapWord >> 8) / 10 : 0;
            usec -= static_cast<double>(static_cast<int64_t>(wordCount) * 20 + gap1 + gap2);
        } else if (timeTagMode == 2) {
            usec -= 20;
        }
    }
    return PutRelativeToIrig(o, usec);
}

std::string time_1553_message(uint64_t stamp, int wordCount, int timeTagMode, uint16_t gapWord, bool rtToRt) {
    char text[kUsecTimeRoom];
    return std::string(text, put_1553_message_time(text, stamp, wordCount, timeTagMode, gapWord, rtToRt));
}

void ClearTimeReferenceFlags() { Time().timeRefValid.fill(0); }

void ResetTimeReferences() {
    TimeState& t = Time();
    t.timeRefValid.fill(0);
    t.timeRefCsdw.fill(0);
    t.timeRefIrig.fill(0);
    // Counter times start at -1 rather than 0, while every validity flag is cleared.
    t.timeRefRtc.fill(-1.0);
    t.printedBefore = false;
    t.showDeltaTime = false;
    t.packetIrigTime = 0;
    t.previousPacketTime = 0;
    t.searched = ReferenceMemory{};
}

void ClearPacketTimeMemory() {
    Time().printedBefore = false;
    Time().showDeltaTime = false;
}

}  // namespace sandral
