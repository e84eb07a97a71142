/*
 * Keeps the run's per-packet stream record current and turns the library's TMATS channel record
 * into the list the checks read; both write only RunContext's own fields.
 */
#include "engine/run/run_context.h"

namespace vexa {

// Refreshes the four live fields on every call, so a change to Space Delimited or the packet count
// between sections is seen by the next section that asks.
StreamEnv& RunContext::StreamEnvironment() {
    env_.spaceDelimited = SpaceDelimited();
    env_.selectedChannel = runConfig.selectedChannel;
    env_.runPacketCount = runPacketCount;
    env_.tmatsTextPath = runConfig.tmatsTextPath;
    if (env_.rtcStep) env_.rtcStep = nullptr;
    return env_;
}

void RunContext::SetTmatsChannels(const CHAN_INFO* info) {
    // Every channel entry counts for the TMATS checks, also past the
    // channel table's room.
    tmatsChannels = TmatsChannels{};
    if (!info) return;
    tmatsChannels.eventsEnabled = info->EventsEnabled != 0;
    tmatsChannels.indexEnabled = info->IndexEnabled != 0;
    if (!info->Channels || info->ChannelCount <= 0) return;
    tmatsChannels.entries.reserve(static_cast<std::size_t>(info->ChannelCount));
    for (int i = 0; i < info->ChannelCount; ++i)
        tmatsChannels.entries.push_back(
            {info->Channels[i].DataType, info->Channels[i].ChannelID, info->Channels[i].Enable});
}

}  // namespace vexa
