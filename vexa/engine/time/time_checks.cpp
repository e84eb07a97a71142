/*
 * Checks the timing of packets and the content of time packets, and keeps the time texts that
 * listings show. CheckRtcStep tracks the highest header counter per group. CorrelatePacketTime
 * stores each packet's counter, and for time packets their text and the step between them. For
 * other packets it stores the time computed from the group's last time packet. CheckTimePacket
 * judges a time packet's own fields. CheckTimePacketRtc judges its counter spacing against an
 * expected counter held in TimeSectionState. CheckRtcReversed covers every other packet.
 * TimeSectionState is the only state shared, and Reset clears it between runs.
 */
#include "engine/time/time_checks.h"

#include <cinttypes>

#include "ch10/data_type.h"
#include "platform/format.h"

namespace vexa {

namespace {

// The data type code of a time packet, compared against each header's dataType.
constexpr uint8_t kTimePacketType = ch10::Code(ch10::DataType::TimeF1);

// Bits 4-7 of the data word, e.g. 0x15 gives format 1. Formats 0-2 have fixed spacing windows
// below.
int FormatOf(uint32_t csdw) { return static_cast<int>(csdw >> 4 & 0xF); }

// Thin forwarder so every finding here is raised the same way.
template <class... V>
void Add(FindingList& out, Finding f, V... values) {
    AddFinding(out, f, values...);
}

// Months 2, 4, 6, 9 and 11 reject day 31. February adds a non-leap check at day 29 and a hard
// check at day 30. So 31 February of a non-leap year raises InvalidDate, NotLeapYear and
// FebruaryDate together. The millisecond limit is 990 because decoded milliseconds are whole tens.
void CheckMonthDayRanges(const TimeFields& f, FindingList& out) {
    if (f.month == 0 || f.month > 12 || f.day == 0 || f.day > 31 || f.hours > 23 || f.minutes > 59 ||
        f.seconds > 59 || f.milliseconds > 990)
        Add(out, Finding::DatedTimeOutOfRange);
    const bool shortMonth = f.month == 2 || f.month == 4 || f.month == 6 || f.month == 9 || f.month == 11;
    if (f.day > 30 && shortMonth) Add(out, Finding::DatedTimeInvalidDate);
    if (f.day > 28 && f.month == 2 && !f.leapYear)
        Add(out, Finding::DatedTimeNotLeapYear);
    if (f.day > 29 && f.month == 2) Add(out, Finding::DatedTimeFebruaryDate);
}

void CheckDayOfYearRanges(const TimeFields& f, FindingList& out) {
    if (f.day > 366 || f.hours > 23 || f.minutes > 59 || f.seconds > 59 || f.milliseconds > 990)
        Add(out, Finding::DayTimeOutOfRange);
    // Day 366 is only legal when the data word's leap-year bit is set.
    if (f.day > 365 && !f.leapYear) Add(out, Finding::DayTimeNotLeapYear);
}

// True when this packet's time is not later than the previous one's. A
// month/day time orders by year, then month, then day and time of day.
bool TimeNotLater(const TimeWords& w, const TimeRecord& r) {
    // The month and year stay 0 in the day-of-year form, so only the time units are compared
    // there. An equal time also counts as not later.
    int month = 0, year = 0, prevMonth = 0, prevYear = 0;
    const double now = TimePacketToUnits(w.csdw, w.word0, w.word1, &month, &year);
    const double before = TimePacketToUnits(r.packet.csdw, r.word0, r.word1, &prevMonth, &prevYear);
    // Bit 9 marks the month/day form. Here TimePacketToUnits used the day of the month, so the
    // year and month must be compared first.
    if ((w.csdw >> 9 & 1) != 0) {
        if (year != prevYear) return year < prevYear;
        if (month != prevMonth) return month < prevMonth;
    }
    return now <= before;
}

}  // namespace

// The data word and both time words sit back to back from the channel-specific word offset.
TimeWords ReadTimeWords(const ch10::PacketView& view, const ch10::PacketHeader& header) {
    const std::size_t at = ch10::ChannelSpecificWordOffset(header);
    return TimeWords{view.U32OrZeros(at), view.U32OrZeros(at + 4), view.U32OrZeros(at + 8), view.Has(at, 12)};
}

// The made flags are set with empty texts, so both texts read empty until the next Set call.
void TimeSectionState::Reset() {
    highestRtc.fill(0.0);
    stamps.Reset();
    expectedCounter = 0;
    drift = 0;
    timeStep = 0;
    timePacketText.clear();
    firstTimePacketText.clear();
    relTextMade_ = computedTextMade_ = true;
    relTimeText_.clear();
    computedTimeText_.clear();
}

// Only marks the text stale. The decimal text is built on the next RelTimeText call.
void TimeSectionState::SetRelTime(uint64_t ticks) {
    relTime_ = ticks;
    relTextMade_ = false;
}

void TimeSectionState::SetComputedUsec(double usec) {
    computedUsec_ = usec;
    computedTextMade_ = false;
}

// Converts at most once per SetRelTime, however often the listing asks.
std::string_view TimeSectionState::RelTimeText() {
    if (!relTextMade_) {
        relTimeText_.clear();
        platform::AppendDecimal(relTimeText_, static_cast<int64_t>(relTime_));
        relTextMade_ = true;
    }
    return relTimeText_;
}

std::string_view TimeSectionState::ComputedTimeText() {
    if (!computedTextMade_) {
        UsecToDayText(computedUsec_, computedTimeText_);
        computedTextMade_ = true;
    }
    return computedTimeText_;
}

// The highest counter is kept per group. A first packet, or a stored 0, seeds it with the current
// counter. A delta is reported only when a time channel exists. The finding needs a drop of more
// than one second of ticks: with a highest of 50,000,000 and a current of 39,000,000, the
// difference is -11,000,000, which is below -10,000,000. The highest only ever rises.
RtcStepResult CheckRtcStep(TimeSectionState& s, const RtcStepInput& in) {
    RtcStepResult r;
    double& highest = s.highestRtc[PreviousPacketStore::Index(in.group)];
    const double current = static_cast<double>(in.header.relativeTime);
    if (highest == 0) highest = current;
    if (in.timeChannelSlot > 0) {
        const double difference = current - highest;
        r.rtcDelta = difference;
        if (highest > 0 && highest > current && difference < -kTicksPerSecond)
            Add(r.findings, Finding::RtcMoreThanSecondBack,
                current, difference, highest);
    }
    if (current > highest) highest = current;
    return r;
}

void CorrelatePacketTime(TimeSectionState& s, const CorrelationInput& in) {
    const ch10::PacketHeader& h = in.header;
    s.SetRelTime(h.relativeTime);
    const TimeRecord& rec = in.groupRecord;
    // The time of the group's previous time packet, in microseconds from day 0.
    const double recordTime = TimePacketToUnits(rec.packet.csdw, rec.word0, rec.word1);
    if (h.dataType == kTimePacketType) {
        const TimeWords& w = in.words;
        s.timePacketText = FormatPacketTime(w.csdw, w.word0, w.word1);
        if (s.firstTimePacketText.empty()) s.firstTimePacketText = s.timePacketText;
        // Formats above 2 have no fixed window. The step to the previous time packet is kept in
        // ticks (microseconds x 10) for CheckTimePacketRtc.
        if (in.timeChannelSlot > 0 && FormatOf(w.csdw) > 2)
            s.timeStep = (TimePacketToUnits(w.csdw, w.word0, w.word1) - recordTime) * 10;
        // Time packets leave the computed time alone.
        return;
    }
    if (in.timeChannelSlot <= 0) return;
    // The counter advance since the group's time packet is added to that packet's time. A record
    // time of 5,000,000 us, a record counter of 20,000,000 ticks and this counter of 30,000,000
    // ticks give 5,000,000 + 3,000,000 - 2,000,000 = 6,000,000 us.
    const double usec = recordTime + HeaderRtcToUsec(h) - HeaderRtcToUsec(rec.packet.header);
    s.SetComputedUsec(usec);
}

FindingList CheckTimePacket(const TimePacketInput& in) {
    FindingList out;
    const TimeWords& w = in.words;
    const TimeFields f = DecodeTimeWords(w.csdw, w.word0, w.word1);
    // Format 15 and source 15 are not reported as undefined; only 6-14 and 3-14 are.
    if (f.format > 5 && f.format < 15) Add(out, Finding::TimeFormatUndefined);
    if (f.source > 2 && f.source < 15) Add(out, Finding::TimeSourceUndefined);
    // Bits 10-11 and bits 12-31 of the data word are each reported when any bit is set.
    if ((w.csdw & 0x00000C00u) != 0)
        Add(out, Finding::TimeDateReservedBits);
    if ((w.csdw & 0xFFFFF000u) != 0)
        Add(out, Finding::TimeReservedField);
    // Without the time words there is no time to judge.
    if (!w.wordsHeld) return out;
    if (f.monthDayForm)
        CheckMonthDayRanges(f, out);
    else
        CheckDayOfYearRanges(f, out);
    // Format 0 must land on whole seconds and format 1 on whole tenths, e.g. 250 ms raises
    // TimeNotOnTenthMark.
    if (f.format == 0 && f.milliseconds != 0)
        Add(out, Finding::TimeNotOnSecondMark);
    if (f.format == 1 && f.milliseconds % 100 != 0)
        Add(out, Finding::TimeNotOnTenthMark);
    // A day-of-year time has no year to order against a dated one.
    const uint32_t previousWord = in.groupRecord.packet.csdw;
    const bool sameForm = (previousWord >> 9 & 1) == (w.csdw >> 9 & 1);
    // A reversal is judged only against a previous time packet of the same channel, format and
    // form.
    if (in.channelSeen && FormatOf(previousWord) == f.format && sameForm && TimeNotLater(w, in.groupRecord))
        Add(out, Finding::TimeReversed);
    return out;
}

namespace {

// Expected counter spacing in ticks between consecutive time packets of one format. The inclusive
// flag chooses closed or open bounds.
struct Window {
    double spacing;
    bool inclusive;
    Finding finding;
};

}  // namespace

TimePacketRtcResult CheckTimePacketRtc(TimeSectionState& s, const TimePacketRtcInput& in) {
    TimePacketRtcResult r;
    const double current = static_cast<double>(in.header.relativeTime);
    const ch10::PacketHeader& previousHeader = in.groupRecord.packet.header;
    // The group's first time packet leaves the expected counter alone: it
    // starts only at a channel's first time packet after that.
    if (ch10::IsComputerGenerated(previousHeader.dataType)) return r;
    if (!in.channelSeen) {
        s.expectedCounter = current;
        return r;
    }
    // Indexed by format 0, 1 and 2: spacings of 1 s, 0.1 s and 0.01 s in ticks.
    static constexpr Window kWindows[] = {
        {10000000.0, true, Finding::RtcInvalidIrigB},
        {1000000.0, false, Finding::RtcInvalidIrigA},
        {100000.0, false, Finding::RtcInvalidIrigG}};
    const int format = FormatOf(in.words.csdw);
    // Formats above 2 advance by timeStep, whatever CorrelatePacketTime last stored. The drift is
    // then reported even though no window check follows.
    s.expectedCounter += format <= 2 ? kWindows[format].spacing : s.timeStep;
    s.drift = current - s.expectedCounter;
    r.drift = s.drift;
    if (format > 2) return r;
    const Window& w = kWindows[format];
    // Microseconds to ticks, widened to 64 bits before the multiply. The default of 5 gives 50
    // ticks.
    const double tolerance = static_cast<double>(static_cast<int64_t>(in.tolerance) * 10);
    const double previous = static_cast<double>(previousHeader.relativeTime);
    // With format 0, a previous counter of 1,000,000 and the default tolerance, the current
    // counter must lie in [10,999,950, 11,000,050].
    const double low = previous + w.spacing - tolerance;
    const double high = previous + w.spacing + tolerance;
    const bool inside = w.inclusive ? (low <= current && current <= high) : (low < current && current < high);
    if (!inside)
        Add(r.findings, w.finding, previous, current - previous);
    return r;
}

FindingList CheckRtcReversed(const ch10::PacketHeader& header, const PreviousRecord& previous, bool channelSeen) {
    FindingList out;
    // Computer-generated packets and a channel's first packet are not judged. An equal counter
    // passes; only a strictly smaller one is reported.
    if (ch10::IsComputerGenerated(header.dataType) || !channelSeen) return out;
    if (previous.header.relativeTime > header.relativeTime)
        Add(out, Finding::RtcReversed);
    return out;
}

}  // namespace vexa
