// ingest-standin: serves image files and block devices to the STANAG media
// library over the ingest server's protocol, on loopback by default.
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "ingest_standin.h"
#include "tool_usage.h"

namespace {

// ParseArguments checks every option against this text with tools::UsageLists before parsing it.
// An option that is not written here is refused as unknown, even if a parser below handles it.
const char kUsage[] =
    "usage: ingest-standin [options]\n"
    "  --device NAME=PATH        serve PATH (image file or block device) as NAME,\n"
    "                            e.g. \"//./PHYSICALDRIVE0=img.bin\", \"//./E:=/dev/sdb\"\n"
    "  --block-size N            block size of the last --device (default: sector size, else 512)\n"
    "  --refuse-opens N          the last --device refuses its first N opens (-1: every one)\n"
    "  --bind ADDR               IPv4 address to listen on (default 127.0.0.1)\n"
    "  --port N                  port (default 0: the system picks; the port is printed)\n"
    "  --first-handle N          first device handle (default 0; -1 is never handed out)\n"
    "  --log FILE                write every request and violation to FILE\n"
    "  --absent                  keep the port but refuse connections until SIGUSR1\n"
    "faults (counts are 1-based, from the start):\n"
    "  --open-fail N             the first N opens fail (-1: every open)\n"
    "  --open-status S           status of a failed open (default 1)\n"
    "  --read-fail-from K        reads fail from the K-th read on\n"
    "  --read-status S           status of a failed read (default 1)\n"
    "  --block-size-status S     block-size requests fail with status S\n"
    "  --force-block-size N      report block size N with status 0 (e.g. 0, -1, 70000)\n"
    "  --close-status S          closes fail with status S\n"
    "  --count-extra N           reads report N bytes more than they return\n"
    "  --count-override N        reads report N bytes (e.g. 70000, -5)\n"
    "  --short-read N[/P]        the N-th read (then every P-th) returns at most\n"
    "                            --short-read-bytes K, and the position moves by them\n"
    "  --lying-read N[/P]        the N-th read (then every P-th) moves the position by the\n"
    "                            whole request, then answers --lie-status S (default 1)\n"
    "                            with --lie-count C (default 0)\n"
    "  --refuse-seek N[/P]       the N-th seek (then every P-th) fails with --seek-status S\n"
    "                            (default 1); the position stays\n"
    "  --piece N                 send replies in pieces of N bytes\n"
    "  --delay-ms N              pause N ms before each reply\n"
    "  --delay-command C         ... only before replies to command C\n"
    "  --disconnect-before N[:C][/P] close the connection when the N-th request (of command C) arrives\n"
    "  --short-reply N[:C][/P]   answer the N-th request (of command C) with a short reply\n"
    "  --short-bytes K           the short reply's length (default 0)\n"
    "  --short-then close|hold   after the short reply: close, or hold until SIGHUP\n"
    "commands C: open close read blocksize seek, or 1..5\n"
    "signals: SIGUSR1 toggles absent/listening, SIGHUP releases held replies,\n"
    "         SIGINT/SIGTERM stop\n";

// Parses a base-10 number. It fails on null or empty text, on overflow (strtoll sets ERANGE), on
// trailing characters, and on values outside [low, high]. For example, "12x" stops at 'x' and
// fails. `value` is written even when the parse fails.
bool ParseInt(const char* text, long long low, long long high, long long& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtoll only sets errno on error, so errno is cleared first to tell a real overflow apart
    // from a stale errno.
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

// The names map to 1..5 in the order listed: open=1, close=2, read=3, blocksize=4, seek=5.
bool ParseCommand(const std::string& text, int32_t& command) {
    const char* names[] = {"open", "close", "read", "blocksize", "seek"};
    for (int i = 0; i < 5; ++i)
        if (text == names[i]) {
            command = i + 1;
            return true;
        }
    long long v;
    // Digits are accepted as well, from 0 to 5. That makes 0 reachable here even though no name
    // gives it.
    if (!ParseInt(text.c_str(), 0, 5, v)) return false;
    command = static_cast<int32_t>(v);
    return true;
}

// "N[:C][/P]": the N-th request (of command C), then every P-th.
bool ParseTrigger(std::string text, standin::Trigger& trigger) {
    // Starts from a default Trigger, so `every` and `command` keep their defaults when the text
    // omits them.
    trigger = {};
    const auto slash = text.find('/');
    long long n;
    // The period is split off first and the text is cut at the slash, so the colon search below
    // only sees "N[:C]". For example, "3:read/2" gives every=2, then text "3:read", nth=3 and
    // command=3.
    if (slash != std::string::npos) {
        if (!ParseInt(text.substr(slash + 1).c_str(), 1, 1000000000, n)) return false;
        trigger.every = static_cast<int>(n);
        text.resize(slash);
    }
    const auto colon = text.find(':');
    // With no colon, substr(0, npos) takes the whole remaining text as N. N and P must both be in
    // 1..1e9.
    if (!ParseInt(text.substr(0, colon).c_str(), 1, 1000000000, n)) return false;
    trigger.nth = static_cast<int>(n);
    return colon == std::string::npos || ParseCommand(text.substr(colon + 1), trigger.command);
}

// A trigger of one command: "N[/P]".
bool ParseCommandTrigger(const std::string& text, int32_t command, standin::Trigger& trigger) {
    // A colon is refused so the caller's command cannot be overridden. For example, --short-read
    // "2/5" gives nth 2, every 5 and command kRead.
    if (text.find(':') != std::string::npos || !ParseTrigger(text, trigger)) return false;
    trigger.command = command;
    return true;
}

// Prints the message and the full usage text to stderr. It returns 2 so callers can use it
// directly as the exit status.
int Usage(const char* message) {
    std::fprintf(stderr, "ingest-standin: %s\n%s", message, kUsage);
    return 2;
}

// One option and the value after it.
struct OptionValue {
    // Refers to the loop-local string in ParseArguments, so an OptionValue must not outlive one
    // loop iteration.
    const std::string& arg;
    // The raw argv text, used for numeric parsing. `text` holds the same characters as a
    // std::string for the string options.
    const char* value;
    std::string text;

    // The value as a number in [low, high]; any other value ends the program.
    long long Number(long long low, long long high) const {
        long long n = 0;
        // A bad number exits at once with status 2 and prints only the offending option, without
        // the usage text that Bad prints.
        if (!ParseInt(value, low, high, n)) {
            std::fprintf(stderr, "ingest-standin: bad value for %s: %s\n", arg.c_str(), value);
            std::exit(2);
        }
        return n;
    }
    // The value as any 32-bit number.
    int32_t Int32() const { return static_cast<int32_t>(Number(INT32_MIN, INT32_MAX)); }
};

// What an option's parser made of it.
enum class Parse { kTaken, kNotMine, kBad };

// Prints the usage text and reports kBad. ParseArguments turns that into exit status 2 without
// printing again.
Parse Bad(const char* message) {
    Usage(message);
    return Parse::kBad;
}

// Kept as long long so it can be passed straight into Number's bounds.
constexpr long long kI32Max = INT32_MAX;

// The devices and where the server listens.
Parse ParseServerOption(const OptionValue& v, standin::Options& options) {
    const std::string& arg = v.arg;
    const std::string& text = v.text;
    if (arg == "--device") {
        const auto eq = text.find('=');
        // The first '=' splits the text, so NAME cannot contain '=' but PATH can. Neither may be
        // empty. For example, "//./E:=/dev/sdb" splits at index 6 into "//./E:" and "/dev/sdb".
        if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) return Bad("--device wants NAME=PATH");
        options.devices.push_back({text.substr(0, eq), text.substr(eq + 1)});
    } else if (arg == "--block-size") {
        // --block-size and --refuse-opens change the most recently added device. Their position on
        // the command line therefore matters, and before any --device they are refused.
        if (options.devices.empty()) return Bad("--block-size follows a --device");
        options.devices.back().block_size = static_cast<int32_t>(v.Number(1, kI32Max));
    } else if (arg == "--refuse-opens") {
        if (options.devices.empty()) return Bad("--refuse-opens follows a --device");
        // -1 is allowed here. The usage text gives it as "every open refused".
        options.devices.back().refuse_opens = static_cast<int>(v.Number(-1, kI32Max));
    } else if (arg == "--bind") {
        options.bind = text;
    } else if (arg == "--port") {
        // The range is checked before the cast, so a port above 65535 is refused rather than
        // truncated.
        options.port = static_cast<uint16_t>(v.Number(0, 65535));
    } else if (arg == "--first-handle") {
        options.first_handle = v.Int32();
    } else if (arg == "--log") {
        options.log_file = text;
    } else {
        return Parse::kNotMine;
    }
    return Parse::kTaken;
}

// The faults the server plays.
Parse ParseFaultOption(const OptionValue& v, standin::Faults& f) {
    const std::string& arg = v.arg;
    const std::string& text = v.text;
    if (arg == "--open-fail") {
        // The lower bound -1 lets "-1" through, which the usage text gives as "every open".
        f.open_failures = static_cast<int>(v.Number(-1, kI32Max));
    } else if (arg == "--open-status") {
        f.open_status = v.Int32();
    } else if (arg == "--read-fail-from") {
        f.read_fail_from = static_cast<int>(v.Number(0, kI32Max));
    } else if (arg == "--read-status") {
        f.read_status = v.Int32();
    } else if (arg == "--block-size-status") {
        f.block_size_status = v.Int32();
    } else if (arg == "--force-block-size") {
        f.forced_block_size = v.Int32();
    } else if (arg == "--close-status") {
        f.close_status = v.Int32();
    } else if (arg == "--count-extra") {
        f.count_extra = v.Int32();
    } else if (arg == "--count-override") {
        f.count_override = v.Int32();
    } else if (arg == "--short-read") {
        if (!ParseCommandTrigger(text, standin::kRead, f.short_read)) return Bad("bad --short-read");
    } else if (arg == "--short-read-bytes") {
        f.short_read_bytes = static_cast<int32_t>(v.Number(0, kI32Max));
    } else if (arg == "--lying-read") {
        if (!ParseCommandTrigger(text, standin::kRead, f.lying_read)) return Bad("bad --lying-read");
    } else if (arg == "--lie-status") {
        f.lie_status = v.Int32();
    } else if (arg == "--lie-count") {
        f.lie_count = v.Int32();
    } else if (arg == "--refuse-seek") {
        if (!ParseCommandTrigger(text, standin::kSeek, f.refused_seek)) return Bad("bad --refuse-seek");
    } else if (arg == "--seek-status") {
        f.seek_status = v.Int32();
    } else if (arg == "--piece") {
        // Piece size is limited to 0..standin::kBlockBytes; short-reply lengths below share the
        // same limit.
        f.reply_piece = static_cast<std::size_t>(v.Number(0, standin::kBlockBytes));
    } else if (arg == "--delay-ms") {
        // The delay is limited to 0..3600000 ms, that is, at most one hour.
        f.delay = std::chrono::milliseconds(v.Number(0, 3600000));
    } else if (arg == "--delay-command") {
        if (!ParseCommand(text, f.delay_command)) return Bad("bad --delay-command");
    } else if (arg == "--disconnect-before") {
        // Unlike the read and seek triggers, these accept an optional ":C". Without it, command
        // keeps the default Trigger value.
        if (!ParseTrigger(text, f.disconnect_before)) return Bad("bad --disconnect-before");
    } else if (arg == "--short-reply") {
        if (!ParseTrigger(text, f.short_reply)) return Bad("bad --short-reply");
    } else if (arg == "--short-bytes") {
        f.short_reply_bytes = static_cast<std::size_t>(v.Number(0, standin::kBlockBytes));
    } else if (arg == "--short-then") {
        if (text == "close") f.after_short = standin::AfterShortReply::kClose;
        else if (text == "hold") f.after_short = standin::AfterShortReply::kHold;
        else return Bad("--short-then wants close or hold");
    } else {
        // kNotMine lets ParseArguments report the option as unknown after both parsers have
        // declined it.
        return Parse::kNotMine;
    }
    return Parse::kTaken;
}

// The options into `options` and `absent`; the exit status when the program
// ends here (help, or an option refused).
std::optional<int> ParseArguments(int argc, char** argv, standin::Options& options, bool& absent) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A help request anywhere on the line ends parsing there, even after options that were
        // already parsed.
        if (tools::AsksForHelp(arg.c_str())) return tools::ShowUsage(kUsage, true);
        // --absent is the only option without a value, so it is handled before the value is
        // consumed.
        if (arg == "--absent") {
            absent = true;
            continue;
        }
        if (!tools::UsageLists(kUsage, arg)) return Usage(("unknown option " + arg).c_str());
        // The UsageLists check comes first, so a misspelled last option is reported as unknown,
        // not as missing its value.
        if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
        const char* next = argv[++i];
        // The same argv text fills both the pointer and the string forms.
        const OptionValue value{arg, next, next};
        Parse parsed = ParseServerOption(value, options);
        // Server options are tried first, then fault options. Because `options.faults` is passed,
        // fault parsing writes into the same Options the Server is built from.
        if (parsed == Parse::kNotMine) parsed = ParseFaultOption(value, options.faults);
        if (parsed == Parse::kNotMine) return Usage(("unknown option " + arg).c_str());
        // Bad has already printed the usage text, so only the status is returned here.
        if (parsed == Parse::kBad) return 2;
    }
    // nullopt tells main to carry on. Any value is an exit status.
    return std::nullopt;
}

// Until SIGINT or SIGTERM: SIGUSR1 toggles listening, SIGHUP releases held
// replies.
void ServeSignals(standin::Server& server, const sigset_t& signals) {
    std::string error;
    for (;;) {
        int s = 0;
        // A failed sigwait is retried rather than treated as a stop.
        if (sigwait(&signals, &s) != 0) continue;
        if (s == SIGUSR1) {
            // SIGUSR1 stops a listening server or restarts a stopped one. If the restart fails,
            // the error is printed, and the state line after it then reports "absent".
            if (server.Listening()) {
                server.Stop();
            } else if (!server.Start(&error)) {
                std::fprintf(stderr, "ingest-standin: %s\n", error.c_str());
            }
            std::fprintf(stderr, "ingest-standin: %s\n", server.Listening() ? "listening" : "absent");
        } else if (s == SIGHUP) {
            server.Release();
        } else {
            // The set holds only SIGINT, SIGTERM, SIGUSR1 and SIGHUP, so this branch is reached
            // only on SIGINT or SIGTERM.
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    standin::Options options;
    bool absent = false;
    // Help, or a refused option, ends the program here with the parser's status.
    if (const std::optional<int> status = ParseArguments(argc, argv, options, absent)) return *status;

    // Signals are taken by sigwait below, so every thread blocks them.
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTERM, SIGUSR1, SIGHUP}) sigaddset(&signals, s);
    // The mask is set before the Server is built or started, so any thread created afterwards
    // inherits it and leaves these signals to sigwait.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    standin::Server server(options);
    std::string error;
    // A failed start exits with status 1, whether or not --absent was given.
    if (!server.Start(&error)) {
        std::fprintf(stderr, "ingest-standin: %s\n", error.c_str());
        return 1;
    }
    // With --absent, the server is started and then stopped at once. It stays absent until
    // SIGUSR1.
    if (absent) server.Stop();
    // The port alone on standard output, for scripts that started with --port 0.
    std::printf("%u\n", static_cast<unsigned>(server.Port()));
    // Standard output is fully buffered when it is a pipe, so the flush makes the port visible to
    // a reading script right away.
    std::fflush(stdout);
    std::fprintf(stderr, "ingest-standin: %s on %s:%u, %zu device(s)\n", absent ? "absent" : "listening",
                 options.bind.c_str(), static_cast<unsigned>(server.Port()), options.devices.size());

    // Blocks until SIGINT or SIGTERM; the server is then stopped and the program exits with status
    // 0.
    ServeSignals(server, signals);
    server.Stop();
    return 0;
}
