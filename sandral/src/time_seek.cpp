/*
 * Finds the byte offset of the first packet at or after a target IRIG time by reading the
 * recording in fixed windows through its own scan handle. The first time packet is located first,
 * and a target before it yields offset 0. Bisect then probes byte midpoints, each probe timed by
 * the next time packet found from it, until one lies at most kCloseEnough before the target.
 * FinalScan times packets forward from there until one reaches the target. Seek owns the handle
 * and puts back the browse offset, seek path and printer time however the search ends.
 */
#include "time_seek.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#include "ch10/data_type.h"
#include "ch10/packet_view.h"
#include "header_scan.h"
#include "platform/output_file.h"
#include "sandral_state.h"
#include "time_convert.h"
#include "time_reference.h"
#include "window_reader.h"

namespace sandral {

namespace {

// Bisection stops once a found time lies this far or less before the target, in the units
// irig_time_to_usec returns.
constexpr double kCloseEnough = 2000000;
// Counts windows over every seek in the process; nothing here resets it.
int64_t g_windowsRead = 0;

void Complain(const char* text) {
    // errno is taken before the formatting calls so they cannot change the reported error.
    const int e = errno;
    std::fprintf(stderr, "%s: %s\n", text, platform::SystemErrorText(e).c_str());
}

// Keeps probe offsets on four-byte steps: 10 becomes 12, 8 stays 8.
int64_t RoundUp4(int64_t v) {
    const int64_t r = v % 4;
    return r > 0 ? v + (4 - r) : v;
}

// The time a time packet's data give, read from the `held` bytes behind its
// header whatever its length says; absent when they end first.
std::optional<double> TimePacketTime(const uint8_t* p, std::size_t held, const ch10::PacketHeader& h) {
    const auto d = ReadTimeData(ch10::PacketView(p, held), h);
    if (!d) return std::nullopt;
    return irig_time_to_usec(d->csdw, d->time);
}

// The seek's own handle, buffer and window; the browse position and the
// printer's last time are put back however it ends.
class Seek {
public:
    explicit Seek(const std::string& path) : path_(path) {
        BrowseState& b = State().browse;
        if (!b.seekBuffer) b.seekBuffer = std::make_unique<uint8_t[]>(kSeekRead);
        buf_ = b.seekBuffer.get();
        savedOffset_ = b.currentOffset;
        savedTime_ = State().time.packetIrigTime;
        savedSeekPath_ = b.seekPath;
        // While the seek lasts, seekPath points the backward reference searches made by
        // compute_packet_irig_time at this recording.
        b.seekPath = path;
        handle_ = OpenForScan(path.c_str());
    }
    ~Seek() {
        CloseScan(handle_);
        BrowseState& b = State().browse;
        b.currentOffset = savedOffset_;
        b.seekPath = savedSeekPath_;
        State().time.packetIrigTime = savedTime_;
    }
    Seek(const Seek&) = delete;
    Seek& operator=(const Seek&) = delete;

    bool opened() const { return handle_ >= 0; }
    int64_t size = 0;
    int64_t windowOffset = 0;
    int held = 0;

    // Reads the window at the handle's position; false below 52 bytes.
    bool Read() {
        held = ReadWindow(handle_, buf_, kSeekRead);
        ++g_windowsRead;
        return held >= kSeekOverlap;
    }
    bool Goto(int64_t offset, const char* complaint) {
        if (GotoOffset(handle_, offset) < 0) {
            Complain(complaint);
            return false;
        }
        // windowOffset moves only on success, so a failed Goto leaves the previous window's offset
        // in place.
        windowOffset = offset;
        return true;
    }
    // The next window, while its offset lies below size - 52.
    bool HasNext() const { return windowOffset + kSeekStep < size - kSeekOverlap; }
    bool Next(const char* complaint) { return Goto(windowOffset + kSeekStep, complaint) && Read(); }
    bool SizeFromEnd() {
        // Seeking to the end leaves the handle there. Every later read therefore goes through Goto
        // first, and get_ch10_time_offset reads the first window before calling this.
        size = State().input->Goto(handle_, 0, 0, 2);
        if (size < 0) {
            Complain("get_ch10_time_offset: iGoto to end failed 0");
            return false;
        }
        return true;
    }
    ScanWindow Window() const { return {buf_, windowOffset, held}; }
    // Positions with more than 52 bytes held behind them.
    int64_t Limit() const { return windowOffset + held - kSeekOverlap; }
    // The chain's next time packet in the window.
    bool FindTimePacket(PacketChain& chain, int64_t* offset, double* time) const {
        const ScanWindow w = Window();
        while (const auto next = chain.Next(w, Limit())) {
            const int64_t at = next->offset;
            // Packets other than time packets, and time packets whose words run past the held
            // bytes, are passed over.
            if (next->header.dataType != ch10::Code(ch10::DataType::TimeF1)) continue;
            const auto found = TimePacketTime(w.At(at), w.HeldFrom(at), next->header);
            if (!found) continue;
            *offset = at;
            *time = *found;
            return true;
        }
        return false;
    }
    // Scans from the window's start on, window after window, for a time packet.
    int FindTimePacketOnwards(int64_t* offset, double* time, const char* complaint) {
        // Returns 1 on a find, 0 after the last window, or -1 when moving to the next window
        // fails.
        PacketChain chain(windowOffset);
        for (;;) {
            if (FindTimePacket(chain, offset, time)) return 1;
            if (!HasNext()) return 0;
            if (!Next(complaint)) return -1;
        }
    }

private:
    std::string path_;
    uint8_t* buf_ = nullptr;
    int handle_ = -1;
    int64_t savedOffset_ = 0;
    double savedTime_ = 0;
    std::string savedSeekPath_;
};

// The bisection: where the final scan starts, or -1 on failure.
int64_t Bisect(Seek& s, double target) {
    int64_t low = 0, high = s.size, mid = RoundUp4(s.size / 2);
    // Starting at -1 makes the first found time differ from previous.
    double previous = -1;
    for (int k = 0;; ++k) {
        if (!s.Goto(mid, k == 0 ? "get_ch10_time_offset: iGoto to midpoint failed"
                                : "get_ch10_time_offset: iGoto to end failed 4") ||
            !s.Read())
            return -1;
        int64_t found = 0;
        double time = previous;
        const int r = s.FindTimePacketOnwards(&found, &time, "get_ch10_time_offset: iGoto to end failed 3");
        if (r < 0) return -1;
        if (r == 0) time = previous;
        // A probe that finds no time packet, or the same time as the last probe, makes no
        // progress, so the final scan starts from low.
        if (time == previous) return low;
        previous = time;
        const double ahead = target - time;
        if (ahead >= 0 && ahead <= kCloseEnough) return found;
        // While the target is still far ahead, mid moves halfway up to high; otherwise it moves
        // halfway down to low. With size 1000, mid 500 becomes 752 going up or 252 going down
        // after rounding.
        if (ahead > kCloseEnough) {
            low = mid;
            mid = mid + (high - mid) / 2;
        } else {
            if (mid < low) low = 0;
            high = mid;
            mid = mid - (mid - low) / 2;
        }
        mid = RoundUp4(mid);
    }
}

// The final scan from `start`: 1 found, 0 not found, -1 failed.
int FinalScan(Seek& s, int64_t start, double target, int64_t* result) {
    if (!s.Goto(start, "get_ch10_time_offset: iGoto to end failed 5") || !s.Read()) return -1;
    TimeState& t = State().time;
    double current = 0;
    PacketChain chain(start);
    for (;;) {
        const ScanWindow w = s.Window();
        while (const auto next = chain.Next(w, s.Limit())) {
            const int64_t at = next->offset;
            const uint8_t* p = w.At(at);
            const std::size_t heldHere = w.HeldFrom(at);
            const ch10::PacketHeader& h = next->header;
            if (h.dataType == ch10::Code(ch10::DataType::TimeF1)) {
                update_time_reference(ch10::PacketView(p, std::min<std::size_t>(heldHere, h.packetLength)), h,
                                      TimeScan::Walk);
                if (const auto found = TimePacketTime(p, heldHere, h)) current = *found;
            } else if (h.dataType == ch10::Code(ch10::DataType::ComputerF1)) {
                // Computer-generated packets count as time 0, so they match only a target of 0 or
                // less.
                current = 0;
            } else {
                // compute_packet_irig_time searches backward from currentOffset when the group
                // lacks a reference, so currentOffset is set to this packet first.
                State().browse.currentOffset = at;
                compute_packet_irig_time(h);
                current = t.packetIrigTime;
            }
            if (target <= current) {
                *result = at;
                return 1;
            }
        }
        if (!s.HasNext()) return 0;
        if (!s.Goto(s.windowOffset + kSeekStep, "get_ch10_time_offset: iGoto to end failed 6")) return -1;
        if (!s.Read()) return -1;
        // A window of exactly kSeekOverlap bytes is reported as a failure and ends the scan.
        if (s.held == kSeekOverlap) {
            Complain("failed");
            return -1;
        }
    }
}

}  // namespace

int get_ch10_time_offset(const std::string& path, int64_t target, int64_t* result) {
    Seek s(path);
    if (!s.opened()) return -1;
    *result = 0;
    if (!s.Read() || !s.SizeFromEnd()) return -1;
    const double goal = static_cast<double>(target);
    int64_t firstOffset = 0;
    double firstTime = 0;
    if (s.FindTimePacketOnwards(&firstOffset, &firstTime, "get_ch10_time_offset: iGoto to end failed 1") != 1)
        return -1;
    if (goal < firstTime) return 0;
    const int64_t start = Bisect(s, goal);
    if (start < 0) return -1;
    // A target beyond every packet's time fails just as a read error does.
    return FinalScan(s, start, goal, result) == 1 ? 0 : -1;
}

int64_t SeekWindowsRead() { return g_windowsRead; }

}  // namespace sandral
