// The eight browse exports an outside viewer calls, one thread at a time.
// Nothing thrown inside reaches the viewer: each ends as its failure value.
#include <algorithm>
#include <cstring>
#include <string>

#include "average_scan.h"
#include "browse_request.h"
#include "browse_text.h"
#include "header_test.h"
#include "platform/c_boundary.h"
#include "platform/numbers.h"
#include "player.h"
#include "sandral.h"
#include "sandral_state.h"
#include "time_reference.h"
#include "time_seek.h"
#include "tmats_text.h"

using namespace sandral;

namespace {

// Null arguments from the viewer are read as empty text.
const char* Text(const char* t) { return t ? t : ""; }

// Copies at most capacity - 1 bytes and always ends with a terminating zero, so capacity must be
// at least 1; a null buffer is left alone.
void CopyOut(char* buffer, std::size_t capacity, const std::string& text) {
    if (!buffer) return;
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// A packet request that failed part way still hands over what it printed,
// and leaves no output file open behind it.
void EndOutputAfterFailure() {
    // When the output went to a named file it is closed; otherwise the in-memory stream is
    // flushed, so the caller can still read what was printed.
    BrowseState& b = State().browse;
    if (!b.outputFileName.empty()) CloseBrowseOutput();
    else b.outputStream.Flush();
}

}  // namespace

// Records the file size, loads the TMATS record, sets the group bits and fills `list`, then
// computes the average packet size over all channels. The same 0 is returned whether this works or
// fails.
SANDRAL_API int ORVANE_STDCALL Ch10GetChannelList(const char* path, char* list) {
    return platform::CallGuarded(0, [&] {
        JoinReadAhead();
        BrowseState& b = State().browse;
        b.fileSize = State().input->Size(Text(path), 0);
        close_input();
        b.recordingPath = Text(path);
        char message[80] = "";
        const CHAN_INFO* record = LoadTmatsRecord(0, b.recordingPath.c_str(), message);
        SetGroupBits(record);
        // The references belong to the recording this one replaces.
        ClearTimeReferenceFlags();
        if (record && list) {
            // Made before the buffer is cleared: a list that fails leaves it as it was.
            const std::string text = ChannelListText(*record, SANDRAL_CHANNEL_LIST_SIZE - 1);
            // The whole list buffer is zeroed, so no text from an earlier, longer list remains
            // past the new terminator.
            std::memset(list, 0, SANDRAL_CHANNEL_LIST_SIZE);
            CopyOut(list, SANDRAL_CHANNEL_LIST_SIZE, text);
        }
        close_input();
        b.reopenPending = true;
        // This runs after recordingPath is set, because average_packet_size reads the path from
        // the browse state.
        b.averagePacketSize = average_packet_size(-1);
        return 0;
    });
}

SANDRAL_API int ORVANE_STDCALL Ch10AveragePacketSize(const char* channel) {
    return platform::CallGuarded(0, [&] {
        JoinReadAhead();
        State().browse.averagePacketSize = average_packet_size(ChannelArgument(channel));
        return 0;
    });
}

SANDRAL_API int ORVANE_STDCALL Ch10PositionOffset(const char* path, const char* hexOffset) {
    return platform::CallGuarded(0, [&] {
        JoinReadAhead();
        BrowseState& b = State().browse;
        close_input();
        b.reopenPending = true;
        // A new position forgets the last request's skip, count and channel.
        b.lastSkip = b.lastCount = b.lastChannel = 0;
        b.recordingPath = Text(path);
        const uint64_t offset = parse_hex_offset(hexOffset);
        // Offsets are unsigned: a top bit set lies past any end.
        if (b.fileSize > 0 && offset < static_cast<uint64_t>(b.fileSize))
            b.startOffset = static_cast<int64_t>(offset & ~uint64_t{7});
        else
            b.startOffset = b.fileSize;
        ZADODOD_Open(b.recordingPath.c_str(), 0, &State().player.own);
        State().stepping.slotInProgress = false;
        return 0;
    });
}

SANDRAL_API int ORVANE_STDCALL Ch10GetNextPacket(const char* channel, const char* outName, const char* count) {
    return platform::CallGuarded(
        1,
        [&] {
            JoinReadAhead();
            BrowseState& b = State().browse;
            // Mode 0 with no skip steps forward by `count` packets on the filtered channel.
            b.requestMode = 0;
            b.skipCount = 0;
            b.packetCount = platform::DecimalToInt(Text(count));
            b.channelFilter = ChannelArgument(channel);
            // When the output cannot be opened, nothing is decoded and 1 is returned.
            if (!OpenBrowseOutput(outName)) return 1;
            const int result = RunDecode();
            if (!b.outputFileName.empty()) CloseBrowseOutput();
            else b.outputStream.Flush();
            // A result of 2 moves the first printed offset to the end of the file. An offset still
            // at 0 becomes 4, the value the forward walk takes to mean the start of the recording.
            if (result == 2) b.firstPrintedOffset = b.fileSize;
            if (b.firstPrintedOffset == 0) b.firstPrintedOffset = 4;
            return result;
        },
        EndOutputAfterFailure);
}

SANDRAL_API int ORVANE_STDCALL Ch10GetPacket(const char* channel, const char* mode, const char* skip,
                                             const char* outName, const char* count) {
    return platform::CallGuarded(
        1,
        [&] {
            JoinReadAhead();
            // Each of the five arguments passes through Text, so a null argument is read as empty
            // text.
            return GetPacket(PacketRequest{Text(channel), Text(mode), Text(skip), Text(outName), Text(count)});
        },
        EndOutputAfterFailure);
}

SANDRAL_API int ORVANE_STDCALL Ch10GetSliderOffset(const char* percent, char* offset) {
    return platform::CallGuarded(0, [&] {
        // The percentage text is read as a decimal, mapped to an offset within fileSize and handed
        // back as hex text.
        const int64_t value = SliderOffset(platform::DecimalToInt(Text(percent)), State().browse.fileSize);
        CopyOut(offset, SANDRAL_OFFSET_TEXT_SIZE, HexOffsetText(value));
        return 0;
    });
}

SANDRAL_API int ORVANE_STDCALL Ch10GetSliderValue(char* percent) {
    return platform::CallGuarded(0, [&] {
        const BrowseState& b = State().browse;
        // The slider position comes from the last printed offset as a percentage of the file size,
        // written out in decimal.
        CopyOut(percent, SANDRAL_PERCENT_TEXT_SIZE, std::to_string(SliderValue(b.lastPrintedOffset, b.fileSize)));
        return 0;
    });
}

SANDRAL_API int ORVANE_STDCALL Ch10GoToTime(const char* path, const char* time, char* offset) {
    return platform::CallGuarded(1, [&] {
        JoinReadAhead();
        int64_t found = 0;
        // Any nonzero status from the time search ends the call with 1, and `offset` is left
        // untouched.
        if (get_ch10_time_offset(Text(path), TimeTextToUsec(time), &found) != 0) return 1;
        CopyOut(offset, SANDRAL_OFFSET_TEXT_SIZE, HexOffsetText(found));
        return 0;
    });
}
