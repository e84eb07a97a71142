// TMATS source files for the services: read into the one text buffer, cut
// into attributes, resolved through the dictionary, sorted by group.
#include "tmats_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <new>

#include "platform/files.h"
#include "platform/format.h"
#include "tessin_state.h"
#include "tmats_fields.h"

namespace tessin {
namespace {

// The text buffer is allocated this many bytes longer than the data read. Because it is
// value-initialised, the text is followed by zero bytes, so string scans such as strchr stop
// inside the buffer.
constexpr int32_t kTextReserve = 1024;         // zero bytes behind the text
// For a file taken as a recording, only this many bytes (524,288) are read from its start,
// whatever the file's length.
constexpr int32_t kRecordingReadSize = 0x80000;
// The first read must fill this whole head. A file shorter than 512 bytes is reported as a read
// error and nothing else about it is read.
constexpr int32_t kMinimumSource = 512;
// The entry array is reserved to at least this size when sorting starts. free_tmats_buffer keeps
// the capacity, so later sorts find the room already there.
constexpr std::size_t kFirstEntries = 100000;

ServicesState& Services() { return State().services; }

// Owns one read-only descriptor and closes it when destroyed. Copying is deleted so the descriptor
// is closed exactly once; O_CLOEXEC keeps it out of programs started by exec.
class Descriptor {
public:
    explicit Descriptor(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC)) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    bool ok() const { return fd_ >= 0; }
    // Reads from `offset` until `count` bytes or the end of the file.
    int64_t ReadAt(char* out, int64_t count, int64_t offset) const {
        // Loops because pread may return fewer bytes than asked and retries when interrupted by
        // EINTR. If some bytes arrived before end of file or an error, it returns that count. For
        // example, a 300-byte file asked for 512 gives 300. With nothing read it returns 0 at end
        // of file or the negative pread result on error.
        int64_t got = 0;
        while (got < count) {
            ssize_t n = ::pread(fd_, out + got, static_cast<std::size_t>(count - got), offset + got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return got > 0 ? got : n;
            got += n;
        }
        return got;
    }
    int64_t Length() const {
        // Returns the size reported by fstat, or -1 when fstat fails; ReadTMATS treats a negative
        // size as an allocation failure.
        struct stat st {};
        return ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    }

private:
    int fd_;
};

// Empties the entries but keeps their capacity. It zeroes both range tables so GroupEntries
// returns an empty range for every group until FillRanges runs again.
void ClearEntries(ServicesState& s) {
    s.entries.clear();
    std::fill(std::begin(s.rangeStart), std::end(s.rangeStart), 0);
    std::fill(std::begin(s.rangeCount), std::end(s.rangeCount), 0);
}

// Leading decimal digits, saturated at 65,535.
uint16_t ReadIndex(const char* p) {
    // Stops at the first non-digit, and no digits gives 0, which callers take as the end of an
    // index list. The running value is clamped at each step, so it never wraps: "70000" goes 7000
    // then 70000, which is clamped to 65535.
    uint32_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) v = std::min<uint32_t>(v * 10 + static_cast<uint32_t>(*p - '0'), 65535);
    return static_cast<uint16_t>(v);
}

// The group number after "X-": leading digits, saturated.
int32_t ReadGroupNumber(const char* p) {
    int64_t v = 0;
    // Clamping in 64 bits keeps the result within int32. Missing digits or "0" give 0, which
    // parse_tmats_attribute rejects as a group below 1.
    for (; *p >= '0' && *p <= '9'; ++p) v = std::min<int64_t>(v * 10 + (*p - '0'), INT32_MAX);
    return static_cast<int32_t>(v);
}

// Returns the offset of the first "G\PN:" or -1. Sorting starts at that offset, so any text before
// the program name is never parsed.
int64_t FindProgramName(const char* text, int32_t length) {
    static constexpr char kPn[] = "G\\PN:";
    for (int64_t i = 0; i < static_cast<int64_t>(length) - 5; ++i)
        if (std::memcmp(text + i, kPn, 5) == 0) return i;
    return -1;
}

// Relies on entries already sorted by letter, so each letter's entries are contiguous; it records
// the first index and the count. GroupEntries indexes the same tables by the ServiceGroup value,
// so kServiceGroupLetters must list the letters in ServiceGroup order. Letters not in that list
// get no range.
void FillRanges(ServicesState& s) {
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
        const char* at = std::find(std::begin(kServiceGroupLetters), std::end(kServiceGroupLetters),
                                   s.entries[i].letter);
        if (at == std::end(kServiceGroupLetters)) continue;
        auto g = at - kServiceGroupLetters;
        if (s.rangeCount[g]++ == 0) s.rangeStart[g] = static_cast<int32_t>(i);
    }
}

void LogEntries(const ServicesState& s) {
    // Writes each kept entry back in its source form, such as "R-1\TK1-3:5", group by group in a
    // fixed order. The index suffixes end at the first zero index. Does nothing when the log is
    // closed.
    if (!s.log.IsOpen()) return;
    for (ServiceGroup g : {ServiceGroup::G, ServiceGroup::R, ServiceGroup::P, ServiceGroup::D, ServiceGroup::B,
                           ServiceGroup::C}) {
        for (const TmatsEntry& e : GroupEntries(g)) {
            std::string line = platform::Format("%c-%d\\%s", e.letter, e.group, e.code);
            for (uint16_t index : e.index) {
                if (index == 0) break;
                platform::AppendFormat(line, "-%d", index);
            }
            platform::AppendFormat(line, ":%s\n", e.value);
            UtilitiesLog(line);
        }
    }
}

// Logs the line and leaves its text as the last error.
void ReadFailure(const std::string& text) {
    // The log line gets a newline, while the stored last error keeps the text without one.
    UtilitiesLog(text + "\n");
    CopyField(Services().lastError, kLastErrorSize, text.c_str());
}

}  // namespace


// Opens the log at most once; calls while it is open do nothing. "w+" truncates an earlier log.
// When the mapped path is empty the log stays closed, and every logging call below becomes a
// no-op.
void OpenUtilitiesLog() {
    ServicesState& s = Services();
    if (s.log.IsOpen()) return;
    std::string path = platform::MapFixedLogPath("C:/talmorlog/TMATSUtils.log");
    if (!path.empty()) s.log.Open(path, "w+");
}

void UtilitiesLog(std::string_view text) {
    ServicesState& s = Services();
    if (s.log.IsOpen()) s.log.Write(text);
}

// Returns before formatting when the log is closed, so callers may log freely.
void UtilitiesLogF(const char* format, ...) {
    if (!Services().log.IsOpen()) return;
    va_list args;
    va_start(args, format);
    std::string text = platform::FormatV(format, args);
    va_end(args);
    UtilitiesLog(text);
}

void FlushUtilitiesLog() {
    ServicesState& s = Services();
    if (s.log.IsOpen()) s.log.Flush();
}

// The range points into the entries vector's storage. It is valid only until entries is next
// changed or cleared, which sort_tmats_attributes and free_tmats_buffer do.
EntryRange GroupEntries(ServiceGroup group) {
    const ServicesState& s = Services();
    auto g = static_cast<int>(group);
    if (s.rangeCount[g] == 0) return {};
    return {s.entries.data() + s.rangeStart[g], s.rangeCount[g]};
}

// A three-way comparison on letter, group, level, the five indices in turn, then id. Entries equal
// on all of these compare as 0.
int compare_attribute_entries(const TmatsEntry& a, const TmatsEntry& b) {
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (int c = cmp(a.letter, b.letter)) return c;
    if (int c = cmp(a.group, b.group)) return c;
    if (int c = cmp(a.level, b.level)) return c;
    for (int i = 0; i < 5; ++i)
        if (int c = cmp(a.index[i], b.index[i])) return c;
    return cmp(a.id, b.id);
}

void parse_tmats_attribute(char* attribute) {
    ServicesState& s = Services();
    // An empty filter admits all six service letters; ParameterList narrows it beforehand.
    if (s.filter.empty()) s.filter = "BCDGPR";
    char letter = attribute[0];
    if (letter == '\0' || s.filter.find(letter) == std::string::npos) return;
    // Only G attributes may omit the "-n" group part; any other letter needs '-' right after it.
    if (letter != 'G' && attribute[1] != '-') return;
    char* slash = std::strchr(attribute, '\\');
    if (!slash) return;
    *slash = '\0';
    TmatsEntry entry;
    entry.letter = letter;
    // G attributes are all placed in group 1.
    entry.group = letter == 'G' ? 1 : ReadGroupNumber(attribute + 2);
    if (entry.group < 1) return;
    char* code = slash + 1;
    char* colon = std::strchr(code, ':');
    if (!colon) return;
    *colon = '\0';
    entry.value = colon + 1;
    entry.code = code;
    if (char* dash = std::strchr(code, '-')) {
        *dash = '\0';
        const char* p = dash + 1;
        // At most five indices are read. Reading stops at a zero index or when no further '-'
        // follows.
        for (int i = 0; i < 5; ++i) {
            entry.index[i] = ReadIndex(p);
            if (entry.index[i] == 0) break;
            p = std::strchr(p, '-');
            if (!p) break;
            ++p;
        }
    }
    std::size_t codeLength = std::strlen(code);
    // The key holds the letter, the code and a terminating zero, so a code longer than
    // kDictionaryKeySize - 2 characters cannot be looked up and the attribute is dropped.
    if (codeLength > kDictionaryKeySize - 2) return;
    char key[kDictionaryKeySize];
    key[0] = letter;
    std::memcpy(key + 1, code, codeLength + 1);
    // Attributes for which the dictionary lookup returns a negative result are not stored.
    if (lookup_attribute_dictionary(entry, key) < 0) return;
    s.entries.push_back(entry);
}

int sort_tmats_attributes(char* text, int length) {
    ServicesState& s = Services();
    int64_t start = FindProgramName(text, length);
    if (start < 0) {
        UtilitiesLog("Unable to locate Program Name (G\\PN:) attribute in TMATS data.\n");
        return -1;
    }
    try {
        ClearEntries(s);
        if (s.entries.capacity() < kFirstEntries) s.entries.reserve(kFirstEntries);
        int64_t attribute = start;
        // Scans from the program name to the first zero byte or length, cutting at each ';'. A
        // control character (below 0x20, including CR and LF) cuts too but discards what came
        // before it. Each attribute must therefore lie wholly between a line break or ';' and its
        // own ';'. Text after the last ';' is not parsed, and the buffer is changed in place.
        for (int64_t p = start; p < length && text[p] != '\0'; ++p) {
            auto c = static_cast<unsigned char>(text[p]);
            if (c == ';') {
                text[p] = '\0';
                char* a = text + attribute;
                // This pre-check matches the test at the start of parse_tmats_attribute, so text
                // that cannot be an attribute costs no call.
                if (a[0] == 'G' || (a[0] != '\0' && a[1] == '-')) parse_tmats_attribute(a);
                attribute = p + 1;
            } else if (c < 0x20) {
                text[p] = '\0';
                attribute = p + 1;
            }
        }
    } catch (const std::bad_alloc&) {
        // A failed reserve or append ends the sort with -1. ClearEntries has already zeroed the
        // ranges, so no group is visible.
        UtilitiesLog("Error reallocating the TMATS attribute pointer array.\r\n");
        return -1;
    }
    // The sort is stable, so attributes with equal keys keep the order they had in the text.
    std::stable_sort(s.entries.begin(), s.entries.end(),
                     [](const TmatsEntry& a, const TmatsEntry& b) { return compare_attribute_entries(a, b) < 0; });
    FillRanges(s);
    LogEntries(s);
    return 0;
}

int ReadTMATS(const char* path, int sort) {
    ServicesState& s = Services();
    if (!path || !*path) {
        ReadFailure("ReadTMATS: No input file specified");
        return -1;
    }
    Descriptor file(path);
    if (!file.ok()) {
        ReadFailure(platform::Format("ReadTMATS: Error opening input file %s", path));
        return -1;
    }
    char head[kMinimumSource];
    if (file.ReadAt(head, kMinimumSource, 0) < kMinimumSource) {
        ReadFailure(platform::Format("ReadTMATS: Error reading input file %s", path));
        return -1;
    }
    // A file whose first two bytes are 0x25 and 0xEB is read only up to kRecordingReadSize bytes;
    // any other file is read for its whole length.
    bool recording = static_cast<unsigned char>(head[0]) == 0x25 && static_cast<unsigned char>(head[1]) == 0xEB;
    int64_t readSize = recording ? kRecordingReadSize : file.Length();
    // The previous text is released only once the new file has opened and yielded its head. An
    // earlier failure leaves the prior buffer as it was.
    free_tmats_buffer();
    // The limit keeps readSize plus the reserve within int, so the allocation size and textLength
    // (int32) cannot overflow.
    if (readSize < 0 || readSize > INT_MAX - kTextReserve) {
        ReadFailure("ReadTMATS: Error allocating input buffer.");
        return -1;
    }
    s.text.reset(new (std::nothrow) char[static_cast<std::size_t>(readSize + kTextReserve)]());
    if (!s.text) {
        ReadFailure("ReadTMATS: Error allocating input buffer.");
        return -1;
    }
    int64_t got = file.ReadAt(s.text.get(), readSize, 0);
    if (got <= 0) {
        ReadFailure(platform::Format("ReadTMATS: Error reading input file %s", path));
        return -1;
    }
    s.textLength = static_cast<int32_t>(got);
    // Attributes are sorted only on request. A failed sort releases the new text so no half-cut
    // buffer remains.
    if (sort && sort_tmats_attributes(s.text.get(), s.textLength) != 0) {
        ReadFailure("ReadTMATS: Problem sorting the TMATS data.");
        free_tmats_buffer();
        return -1;
    }
    return 0;
}

void free_tmats_buffer() {
    ServicesState& s = Services();
    // The list record is found by address among the records that own it. Erasing it destroys the
    // record, and tmats.current is cleared if it pointed there so nothing keeps a dangling
    // pointer.
    if (s.listRecord) {
        TmatsState& tm = State().tmats;
        auto& records = tm.records.Get();
        for (auto it = records.begin(); it != records.end(); ++it) {
            if (&(*it)->info != s.listRecord) continue;
            records.erase(it);
            break;
        }
        if (tm.current == s.listRecord) tm.current = nullptr;
        s.listRecord = nullptr;
    }
    s.dataLinks.clear();
    s.dataLinks.shrink_to_fit();
    // The entry array keeps its room: every read reserves the same again.
    ClearEntries(s);
    s.text.reset();
    s.textLength = 0;
}

void ServicesState::Reset() {
    // Frees the buffer first because free_tmats_buffer still uses listRecord and the tmats
    // records. Clearing filter afterwards makes the next parse use the default letters.
    free_tmats_buffer();
    filter.clear();
    log.Close();
    lastError[0] = '\0';
    current.reset();
    superseded.clear();
    tables.reset();
}

}  // namespace tessin
