// ProcessTMATS: the measurand database tables of a TMATS file, its PCM
// format and bus records, and the channel configuration file beside it.
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "measurand_tables.h"
#include "pcm_format.h"
#include "platform/c_boundary.h"
#include "platform/format.h"
#include "platform/path.h"
#include "platform/text_file.h"
#include "tessin_state.h"

namespace tessin {
namespace {

// Returned on every failure path here, and given to the guard in ProcessTMATS; a format count from
// an int stays below it.
constexpr uint64_t kFailure = UINT64_C(0xFFFFFFFF);

template <std::size_t N>
std::string Field(const char (&field)[N]) {
    // Copies a fixed-size char field up to its first NUL, or all N bytes when it holds none, so
    // the copy never reads past the field.
    return std::string(field, strnlen(field, N));
}

template <class T>
void SetOut(T* out, T value) {
    // Callers may pass null for any output they do not want.
    if (out) *out = value;
}

template <class T>
T* DataOrNull(std::vector<T>& v) {
    // Empty tables report null rather than whatever data() gives for an empty vector.
    return v.empty() ? nullptr : v.data();
}

}  // namespace

// Replaces only an extension in the last path component: "dir/run.tmt" gives "dir/run.cfg", while
// "dir.v2/run" has its dot before the separator and gives "dir.v2/run.cfg", as "run" gives
// "run.cfg".
std::string ConfigFileName(const std::string& tmatsPath) {
    std::size_t separator = platform::LastSeparator(tmatsPath);
    std::size_t dot = tmatsPath.rfind('.');
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return tmatsPath + ".cfg";
    return tmatsPath.substr(0, dot) + ".cfg";
}

// Writes one line per PCM format, then one per bus; a bus whose type starts with '1' is written as
// 1553 and takes no position.
std::string ChannelConfigText(const PCM_FORMAT_INFO* formats, int formatCount, BUS_INFO* buses, int busCount) {
    std::string text = "Ovandry1.1\n";
    for (int i = 0; formats && i < formatCount; ++i) {
        const PCM_FORMAT_INFO& f = formats[i];
        std::string version = Field(f.FormatVersion);
        platform::AppendFormat(text, "%d CH4 %s %s %s NotRandomized\n", f.ChannelID, Field(f.FormatID).c_str(),
                               version.c_str(), version.c_str());
    }
    // Labelled buses are numbered within a run of one channel ID; the first
    // comparison is with channel 0.
    int lastChannel = 0;
    int position = 0;
    // 1553 buses are skipped by `continue`, so they neither end nor extend a run: ARINC channels
    // 3, 3, then 5 get positions 0, 1, 0.
    for (int i = 0; buses && i < busCount; ++i) {
        BUS_INFO& b = buses[i];
        std::string name = Field(b.BusName);
        if (b.BusType[0] == '1') {
            platform::AppendFormat(text, "%d BUS %s 1553 1553 1553\n", b.ChannelID, name.c_str());
            continue;
        }
        if (b.ChannelID == lastChannel) {
            ++position;
        } else {
            position = 0;
            lastChannel = b.ChannelID;
        }
        // Writes the position back into the caller's bus record, which here is the current
        // record's bus array.
        b.ChannelPosition = static_cast<int16_t>(position);
        platform::AppendFormat(text, "%d ARINC429 %d %s ARINC429 ARINC429\n", b.ChannelID, position, name.c_str());
    }
    return text;
}

}  // namespace tessin

namespace tessin {
namespace {

// Reads the PCM formats from the file, takes the buses of the current record, builds the measurand
// tables from both, hands out pointers into them, and writes the channel configuration file beside
// the TMATS file.
uint64_t RunProcessTmats(const char* path, DB_MEAS_LIST_ENTRY** list, int* listCount, DB_TDEF_SAMPLE** samples,
                         int* sampleCount, DB_TDEF_MEASRU** measru, int* measruCount, DB_TDEF_MEAS** meas,
                         int* measCount, PCM_FORMAT_INFO** formats, int* formatCount, BUS_INFO** buses,
                         int* busCount) {
    ServicesState& s = State().services;
    // Released first, so pointers handed out by an earlier call are invalid even when this call
    // fails or returns early.
    s.tables.reset();
    PCM_FORMAT_INFO* formatArray = nullptr;
    int numFormats = GetPCMFormatInfo(path, &formatArray);
    if (numFormats < 0) return kFailure;
    int numBuses = s.current ? static_cast<int>(s.current->buses.size()) : 0;
    BUS_INFO* busArray = numBuses > 0 ? s.current->buses.data() : nullptr;
    // With neither formats nor buses the result is 0, the tables stay empty and no output is
    // written.
    if (numFormats == 0 && numBuses == 0) return 0;
    free_tmats_buffer();
    s.tables.reset(new MeasurandTables());
    // An empty string means the tables were built.
    std::string failure = BuildMeasurandTables(formatArray, numFormats, busArray, numBuses, *s.tables);
    if (!failure.empty()) {
        SetLastError("%s", failure.c_str());
        return kFailure;
    }
    MeasurandTables& t = *s.tables;
    SetOut(list, DataOrNull(t.list));
    SetOut(listCount, static_cast<int>(t.list.size()));
    SetOut(samples, DataOrNull(t.samples));
    SetOut(sampleCount, static_cast<int>(t.samples.size()));
    SetOut(measru, DataOrNull(t.measru));
    SetOut(measruCount, static_cast<int>(t.measru.size()));
    SetOut(meas, DataOrNull(t.meas));
    SetOut(measCount, static_cast<int>(t.meas.size()));
    SetOut(formats, formatArray);
    SetOut(formatCount, numFormats);
    SetOut(buses, busArray);
    SetOut(busCount, numBuses);

    std::string config = ChannelConfigText(formatArray, numFormats, busArray, numBuses);
    platform::TextFile file;
    // A null path or a file that cannot be opened only skips the configuration file; the result is
    // unchanged.
    if (path && file.Open(ConfigFileName(path), "w")) {
        file.Write(config);
        file.Flush();
        file.Close();
    }
    // The result counts formats only: a file with buses but no formats returns 0 although tables
    // were built and outputs set.
    return static_cast<uint64_t>(numFormats);
}

}  // namespace
}  // namespace tessin

TESSIN_API uint64_t ORVANE_CDECL ProcessTMATS(const char* path, DB_MEAS_LIST_ENTRY** list, int* listCount,
                                              DB_TDEF_SAMPLE** samples, int* sampleCount, DB_TDEF_MEASRU** measru,
                                              int* measruCount, DB_TDEF_MEAS** meas, int* measCount,
                                              PCM_FORMAT_INFO** formats, int* formatCount, BUS_INFO** buses,
                                              int* busCount) {
    using namespace tessin;
    // kFailure is the guard's fallback result, and the last lambda sets the error text that goes
    // with it.
    return platform::CallGuarded(
        kFailure,
        [&] {
            return RunProcessTmats(path, list, listCount, samples, sampleCount, measru, measruCount, meas, measCount,
                                   formats, formatCount, buses, busCount);
        },
        [] { SetLastError("ProcessTMATS: Error allocating DB_TDEF_MEAS structures."); });
}
