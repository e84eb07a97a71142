// GetPCMFormatInfo, its release calls and the last-error text.
#include "pcm_format.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/c_boundary.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "tessin_state.h"
#include "tmats_fields.h"

namespace tessin {
namespace {

ServicesState& Services() { return State().services; }

// An empty array is published as a null pointer, whatever data() would give for it.
template <class Array>
auto DataOrNull(Array& v) -> decltype(v.data()) {
    return v.empty() ? nullptr : v.data();
}

// Every format and bus record points at the same shared tables, and the measurand, history, EUCM
// and polynomial counts all take numMeasurands. These are pointers into vectors, so they stay
// valid only until those vectors grow or are reset.
template <class Record>
void PublishShared(Record& r, SharedTables& t) {
    r.NumMeasurandEntries = t.numMeasurands;
    r.MeasurandEntries = DataOrNull(t.measurands);
    r.NumEUCMHistoryEntries = t.numMeasurands;
    r.EUCMHistoryEntries = DataOrNull(t.history);
    r.NumEUCMEntries = t.numMeasurands;
    r.EUCMEntries = DataOrNull(t.eucm);
    r.NumPolynomialEntries = t.numMeasurands;
    r.PolynomialEntries = DataOrNull(t.polynomials);
    r.NumDiscreteEntries = t.numDiscretes;
    r.DiscreteEntries = DataOrNull(t.discretes);
    r.NumPairSetEntries = t.numPairSets;
    r.PairSetEntries = DataOrNull(t.pairSets);
    r.NumPairEntries = t.numPairs;
    r.PairEntries = DataOrNull(t.pairs);
}

// A record counts as broken only when both guards are wrong: one intact guard passes it, and an
// empty vector is never broken.
template <class Record>
bool GuardsBroken(const std::vector<Record>& records) {
    for (const Record& r : records)
        if (r.FirstGuard != kFirstGuard && r.LastGuard != kLastGuard) return true;
    return false;
}

// The shared tables go with the last array that holds them.
void DropSharedWhenUnused(PcmResult& result) {
    if (result.Empty()) result.shared = SharedTables{};
}

// With a broken guard it sets a message and frees nothing. Otherwise shrink_to_fit gives back the
// bus memory before the shared tables are checked for release.
int FreeBusInfo(PcmResult& result) {
    if (GuardsBroken(result.buses)) {
        SetLastError("FreeBusInfo: Invalid Bus Info pointer.");
        return -1;
    }
    result.buses.clear();
    result.buses.shrink_to_fit();
    result.busArrays.clear();
    result.busArrays.shrink_to_fit();
    DropSharedWhenUnused(result);
    return 0;
}

// What the previous call left: a failed call's arrays are released, a
// successful result stays the caller's until the module reset.
void SettlePreviousResult(ServicesState& s) {
    // A successful result is kept in superseded so that the pointers already handed out stay valid
    // while a new result is built.
    if (!s.current) return;
    if (s.current->failed || s.current->Empty())
        s.current.reset();
    else
        s.superseded.push_back(std::move(s.current));
}

const char* PrintablePath(const char* path) { return path ? path : ""; }

int BuildResult(PcmResult& result, const char* path) {
    // A G group is required, then either both P and D groups or a B group. G entry IDs 0 and 3
    // give the program name and the origination date.
    EntryRange g = GroupEntries(ServiceGroup::G);
    if (g.count == 0) {
        SetLastError("GetPCMFormatInfo: Specified TMATS File %s does not contain G Attribute Groups.",
                     PrintablePath(path));
        return -1;
    }
    EntryRange p = GroupEntries(ServiceGroup::P);
    EntryRange d = GroupEntries(ServiceGroup::D);
    EntryRange b = GroupEntries(ServiceGroup::B);
    if (!((p.count > 0 && d.count > 0) || b.count > 0)) {
        SetLastError("GetPCMFormatInfo: Specified TMATS File %s does not contain P, D, or B Attribute Groups.",
                     PrintablePath(path));
        return -1;
    }
    GeneralInfo general;
    for (const TmatsEntry& e : g) {
        if (e.id == 0) general.programName = e.value;
        if (e.id == 3) general.originationDate = e.value;
    }
    // The passes run in a fixed order and the first one that refuses ends the build with -1; the
    // outcome of the R pass is not checked.
    if (BuildBuses(result, b) == PassResult::Fail) return -1;
    if (BuildFormats(result, p, general) == PassResult::Fail) return -1;
    MarkIdCounters(result);
    if (LocateMeasurements(result, d) == PassResult::Fail) return -1;
    LinkRecorderChannels(result, GroupEntries(ServiceGroup::R));
    EntryRange c = GroupEntries(ServiceGroup::C);
    // Without a C group the build fails here and sets no message of its own.
    if (c.count == 0) return -1;
    if (BuildConversions(result, c) == PassResult::Fail) return -1;
    return static_cast<int>(result.formats.size());
}

}  // namespace

// A pass refused part-way may leave records without their arrays; those
// records keep the empty pointers they were made with.
void PcmResult::Publish() {
    // Both loops stop at the shorter of the records and their arrays.
    for (std::size_t i = 0; i < formats.size() && i < formatArrays.size(); ++i) {
        PCM_FORMAT_INFO& f = formats[i];
        FormatArrays& a = formatArrays[i];
        f.WordLengths = DataOrNull(a.wordLengths);
        f.IDCounters = DataOrNull(a.idCounters);
        f.FrameWordMasks = DataOrNull(a.frameWordMasks);
        f.MainframeEntries = DataOrNull(a.mainframe);
        f.Subcoms = DataOrNull(a.subcoms);
        f.SubcomDetails = DataOrNull(a.details);
        for (std::size_t k = 0; k < a.subcoms.size(); ++k)
            a.subcoms[k].Details = a.detailsPerSubcom > 0 ? a.details.data() + k * a.detailsPerSubcom : nullptr;
        f.SampleEntries = DataOrNull(a.samples);
        f.MeasRUEntries = DataOrNull(a.measru);
        PublishShared(f, shared);
    }
    for (std::size_t i = 0; i < buses.size() && i < busArrays.size(); ++i) {
        BUS_INFO& b = buses[i];
        BusArrays& a = busArrays[i];
        b.Messages1553 = DataOrNull(a.messages1553);
        b.MessagesLabelled = DataOrNull(a.messagesLabelled);
        b.SampleEntries = DataOrNull(a.samples);
        b.MeasRUEntries = DataOrNull(a.measru);
        PublishShared(b, shared);
    }
}

// The formatted text is copied into the fixed lastError buffer through CopyField, limited to
// kLastErrorSize.
void SetLastError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = platform::FormatV(format, args);
    va_end(args);
    CopyField(Services().lastError, kLastErrorSize, text.c_str());
}

// Gives a mask of wordLength low ones: 12 gives 0x0FFF and 16 gives 0xFFFF. The shift is unsigned,
// so 1u << 16 stays defined; any other length gives 0.
uint16_t DefaultWordMask(int wordLength) {
    return wordLength >= 1 && wordLength <= 16 ? static_cast<uint16_t>((1u << wordLength) - 1) : 0;
}

// Counts runs of adjacent entries with the same group, so groups 1,1,2,1 count 3; an empty range
// counts 0.
int32_t CountGroups(EntryRange range) {
    int32_t count = 0;
    for (const TmatsEntry* e = range.begin(); e != range.end(); ++e)
        if (e == range.begin() || e->group != (e - 1)->group) ++count;
    return count;
}

// Sets FBit and LBit, counted from 1, to the first run of ones in a mask of only 0s and 1s,
// right-aligned in width bits. For "0011100" with width 10, first=2 and last=4 give 3..5, which
// moves by the 3 missing characters to 6..8. A second run is ignored, and any other character
// leaves entry unchanged.
void parse_sync_mask(const char* mask, int width, DB_MEASRU_INFO* entry, int fragment) {
    if (!mask || !entry || platform::BinaryToUInt(mask) == 0) return;
    std::size_t length = std::strlen(mask);
    if (std::strspn(mask, "01") != length) return;
    std::size_t first = std::strchr(mask, '1') - mask;  // a '1' exists: the value is not 0
    std::size_t last = first + std::strspn(mask + first, "1") - 1;
    int64_t f = static_cast<int64_t>(first) + 1;
    int64_t t = static_cast<int64_t>(last) + 1;
    if (static_cast<int64_t>(length) < width) {
        f += width - static_cast<int64_t>(length);
        t += width - static_cast<int64_t>(length);
    }
    // Only a fragment of 1 or less writes the bits.
    if (t >= f && fragment <= 1) {
        entry->FBit = static_cast<int16_t>(f);
        entry->LBit = static_cast<int16_t>(t);
    }
}

}  // namespace tessin

using tessin::PcmResult;
using tessin::ServicesState;

namespace tessin {
namespace {

// Clears the last error, then refuses a null out-pointer before the previous result is touched.
int FormatInfo(const char* tmatsPath, PCM_FORMAT_INFO** formats) {
    ServicesState& s = State().services;
    s.lastError[0] = '\0';
    if (!formats) return -1;
    SettlePreviousResult(s);
    OpenUtilitiesLog();
    s.filter = "GRPDBC";
    int result = -1;
    if (ReadTMATS(tmatsPath, 1) != 0) {
        SetLastError("GetPCMFormatInfo: Error reading TMATS file %s.", PrintablePath(tmatsPath));
    } else {
        // If the allocation fails, result stays -1 and no message is set.
        s.current.reset(new (std::nothrow) PcmResult());
        if (s.current) {
            try {
                result = BuildResult(*s.current, tmatsPath);
            } catch (...) {
                // An array the text asks for that cannot be had.
                result = -1;
            }
            // Publishing even after a failed build lets the partial records point at their arrays,
            // and failed makes the next call release them.
            s.current->Publish();
            s.current->failed = result < 0;
        }
    }
    // On success the caller gets the format array, or null when there are no formats; on failure
    // *formats is left as it was.
    if (result >= 0) *formats = result > 0 ? s.current->formats.data() : nullptr;
    FlushUtilitiesLog();
    return result;
}

// Whatever failed outside the passes: the arrays built so far stay for
// FreePCMFormatInfo, marked failed so the next call releases them.
void FormatInfoFailed() {
    ServicesState& s = State().services;
    if (s.current) {
        s.current->Publish();
        s.current->failed = true;
    }
    FlushUtilitiesLog();
}

}  // namespace
}  // namespace tessin

TESSIN_API int ORVANE_CDECL GetPCMFormatInfo(const char* tmatsPath, PCM_FORMAT_INFO** formats) {
    return platform::CallGuarded(-1, [&] { return tessin::FormatInfo(tmatsPath, formats); },
                               tessin::FormatInfoFailed);
}

TESSIN_API int ORVANE_CDECL FreePCMFormatInfo(void) {
    return platform::CallGuarded(-1, [] {
        ServicesState& s = tessin::State().services;
        s.lastError[0] = '\0';
        if (!s.current) return 0;
        PcmResult& r = *s.current;
        // Buses are released first, and a refusal from FreeBusInfo is not reported here.
        if (!r.buses.empty()) tessin::FreeBusInfo(r);
        // With no format records, the result is dropped only if nothing else remains in it.
        if (r.formats.empty()) {
            if (r.Empty()) s.current.reset();
            return 0;
        }
        // A broken guard on any format record fails the call before any format memory is freed.
        if (tessin::GuardsBroken(r.formats)) {
            tessin::SetLastError("FreePCMFormatInfo: Invalid PCM Format Info pointer.");
            return -1;
        }
        for (PCM_FORMAT_INFO& f : r.formats) {
            std::free(f.Reserved2);
            std::free(f.Reserved3);
        }
        r.formats.clear();
        r.formatArrays.clear();
        tessin::DropSharedWhenUnused(r);
        if (r.Empty()) s.current.reset();
        return 0;
    });
}

// This points to the shared buffer, so its text changes with the next call that clears or sets the
// last error.
TESSIN_API char* ORVANE_CDECL GetErrMsg(void) { return tessin::State().services.lastError; }
