/*
 * Test helpers that run process_tmats_packet on a TMATS text and collect three results: the record
 * it returned, the log it wrote and the text it put in the caller's error buffer. RunWithLog makes
 * an exact-size heap copy of the text, passes an ErrorBuffer with canary bytes and a fresh
 * temporary log path, then reads the log back, pulls out its Error and Warning lines with
 * FindingLines, and removes the file. Describe flattens a returned CHAN_INFO into text, so two
 * records can be compared whole. Attributes copies the attribute list held in tessin's shared
 * state.
 */
#pragma once
// Helpers shared by the TMATS tests.
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tessin.h"
#include "tessin/src/tessin_state.h"
#include "support/ch10_fixture.h"

namespace tmatstest {

using ch10fix::ReadText;

// Lines of a log beginning "Error:" or "Warning:".
inline std::vector<std::string> FindingLines(const std::string& log) {
    // Each line keeps its trailing '\n', and any '\r' before it, because the substring runs to end
    // + 1; for example "Error: a\r\nInfo\r\nWarning: b" yields "Error: a\r\n" and "Warning: b".
    // rfind(prefix, 0) only matches at position 0, so it works as a prefix test.
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
        if (line.rfind("Error:", 0) == 0 || line.rfind("Warning:", 0) == 0) out.push_back(line);
        // A last line without '\n' is still checked, then the scan stops instead of searching past
        // npos.
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

// A heap copy of exactly text.size() bytes, so that ASan sees an over-read.
inline std::unique_ptr<char[]> ExactCopy(const std::string& text) {
    // An empty text still gets a one-byte allocation with nothing copied into it; no terminating
    // '\0' is ever added, so the callee must stay within the length it is given.
    std::unique_ptr<char[]> p(new char[text.size() ? text.size() : 1]);
    std::memcpy(p.get(), text.data(), text.size());
    return p;
}

inline std::vector<std::string> Attributes() {
    std::vector<std::string> out;
    // Each C string is copied into a std::string, so the result stays usable after the state is
    // reset.
    for (const char* a : tessin::State().tmats.attributes) out.emplace_back(a);
    return out;
}

// The error text a caller passes: 80 bytes, then canary bytes.
struct ErrorBuffer {
    static constexpr std::size_t kSize = 80;
    static constexpr std::size_t kCanary = 32;
    char bytes[kSize + kCanary];
    ErrorBuffer() {
        // bytes[0] = '\0' makes an untouched buffer read as empty, while the 'e' filler shows any
        // unterminated write; the canary after kSize catches any write beyond 80 bytes.
        std::memset(bytes, 'e', kSize);
        bytes[0] = '\0';
        std::memset(bytes + kSize, 0x5A, kCanary);
    }
    char* get() { return bytes; }
    // strnlen stops at kSize, so text() never reads into the canary even when nothing terminated
    // the message.
    std::string text() const { return std::string(bytes, strnlen(bytes, kSize)); }
    bool CanaryIntact() const {
        for (std::size_t i = 0; i < kCanary; ++i)
            if (static_cast<unsigned char>(bytes[kSize + i]) != 0x5A) return false;
        return true;
    }
};

}  // namespace tmatstest

#include "platform/files.h"
#include "platform/format.h"
#include "support/tmats_builder.h"

namespace tmatstest {

// Every field of a record as text, for whole-record comparisons.
inline std::string Describe(const CHAN_INFO& c) {
    using platform::AppendFormat;
    // Each per-kind array is printed only up to its own count, so slots past a count never affect
    // a comparison.
    std::string s;
    AppendFormat(s, "PN=%s EV=%d IDX=%d REV=%u NSB=%d N=%d\n", c.ProgramName, c.EventsEnabled, c.IndexEnabled,
                 c.IrigRevision, c.SourceBits, c.ChannelCount);
    for (int i = 0; i < c.ChannelCount; ++i)
        AppendFormat(s, "ch %u type %d en %d\n", c.Channels[i].ChannelID, c.Channels[i].DataType, c.Channels[i].Enable);
    for (int i = 0; i < c.PcmCount; ++i) {
        const PCM_CHAN_INFO& p = c.PcmChannels[i];
        AppendFormat(s, "pcm %u %d %s %d %d %d %d %d %d %d %d %d %d %u %u %d %d %d %d %d %d %d %d %d %d %d %d:",
                     p.ChannelID, p.Enable, p.DataLinkName, p.BitRate, p.PolarityInverted, p.D9Inverted, p.WordLength,
                     p.FrameVariant, p.LsbFirst, p.NumFrames, p.NumWords, p.BitsInMinorFrame, p.SyncPatternLength,
                     p.SyncPattern, p.SyncMask, p.FrameIDPosition, p.IDCWordLength, p.IDCStartBit, p.IDCLength,
                     p.IDCInitialValue, p.IDCInitialFrameNum, p.IDCEndValue, p.IDCEndFrameNum, p.IDCDirection,
                     p.DataMode, p.WordLengthCount, p.FrameVariantWord);
        for (int w = 0; w < p.WordLengthCount; ++w) AppendFormat(s, " %u", p.WordLengths[w]);
        s += "\n";
    }
    for (int i = 0; i < c.TimeCount; ++i)
        AppendFormat(s, "time %u %d %d\n", c.TimeChannels[i].ChannelID, c.TimeChannels[i].Enable,
                     c.TimeChannels[i].TimeFormat);
    for (int i = 0; i < c.Bus1553Count; ++i)
        AppendFormat(s, "1553 %u %d %s\n", c.Bus1553Channels[i].ChannelID, c.Bus1553Channels[i].Enable,
                     c.Bus1553Channels[i].BusName);
    for (int i = 0; i < c.AnalogCount; ++i) {
        const ANALOG_CHAN_INFO& a = c.AnalogChannels[i];
        AppendFormat(s, "analog %u %d %d %d %.6g %s:", a.ChannelID, a.Enable, a.SubchannelCount, a.Packed,
                     a.SampleRate, a.DsiName);
        for (int k = 0; k < a.SubchannelCount; ++k)
            AppendFormat(s, " [%s %d %d]", a.Subchannels[k].Name, a.Subchannels[k].DataLength,
                         a.Subchannels[k].ScaleFactor);
        s += "\n";
    }
    for (int i = 0; i < c.DiscreteCount; ++i) {
        const DISCRETE_CHAN_INFO& d = c.DiscreteChannels[i];
        AppendFormat(s, "discrete %u %d %s %d %d %.6g\n", d.ChannelID, d.Enable, d.DsiName, d.MeasurandCount,
                     d.EventMode, d.SampleRate);
    }
    for (int i = 0; i < c.VideoCount; ++i)
        AppendFormat(s, "video %u %d %d %s\n", c.VideoChannels[i].ChannelID, c.VideoChannels[i].Enable,
                     c.VideoChannels[i].EncodingDelay, c.VideoChannels[i].Name);
    // Kinds that carry only an ID and an enable share one line format; subs below adds each
    // record's subchannel list.
    auto refs = [&](const char* kind, const CHAN_REF* r, int n) {
        for (int i = 0; i < n; ++i) AppendFormat(s, "%s %u %d\n", kind, r[i].ChannelID, r[i].Enable);
    };
    refs("message", c.MessageChannels, c.MessageCount);
    refs("image", c.ImageChannels, c.ImageCount);
    refs("other", c.OtherChannels, c.OtherCount);
    refs("1394", c.Ieee1394Channels, c.Ieee1394Count);
    auto subs = [&](const char* kind, const SUBCHAN_CHAN_INFO* r, int n) {
        for (int i = 0; i < n; ++i) {
            AppendFormat(s, "%s %u %d %u:", kind, r[i].ChannelID, r[i].Enable, r[i].SubchannelCount);
            for (int k = 0; k < r[i].SubchannelCount; ++k)
                AppendFormat(s, " [%s %d]", r[i].Subchannels[k].Name, r[i].Subchannels[k].Number);
            s += "\n";
        }
    };
    subs("a429", c.A429Channels, c.A429Count);
    subs("uart", c.UartChannels, c.UartCount);
    subs("eth", c.EthernetChannels, c.EthernetCount);
    for (int i = 0; i < c.FibreCount; ++i)
        AppendFormat(s, "fibre %u %d %s\n", c.FibreChannels[i].ChannelID, c.FibreChannels[i].Enable,
                     c.FibreChannels[i].LinkName);
    return s;
}

// One call with a log in a new temporary file.
struct Outcome {
    // Holds the record that process_tmats_packet returned, or nullptr on failure;
    // RecordsOutliveLaterCalls shows that such a record stays readable after later calls.
    CHAN_INFO* info = nullptr;
    std::string log;
    std::string error;
    std::vector<std::string> findings;
};

inline Outcome RunWithLog(const std::string& text) {
    Outcome o;
    std::string path = platform::MakeTempFile("tmats-log");
    ErrorBuffer err;
    auto buf = ExactCopy(text);
    o.info = process_tmats_packet(buf.get(), static_cast<int>(text.size()), err.get(), path.c_str());
    // The log is read and parsed before RemoveFile, so the findings survive the deletion of the
    // temporary file.
    o.log = ReadText(path);
    o.error = err.text();
    o.findings = FindingLines(o.log);
    platform::RemoveFile(path);
    return o;
}

// Renders the attribute list as TMATS text and runs that text the same way.
inline Outcome RunWithLog(const ch10fix::TmatsAttributes& list) { return RunWithLog(list.Text()); }

}  // namespace tmatstest
