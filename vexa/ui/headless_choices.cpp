/*
 * Applies the parsed headless options to the open "Open Files" dialog by driving each control
 * through the driver, in a fixed order, and stops at the first choice that is refused. A Chooser
 * holds the dialog, the driver and the backend. Once an error is set, each of its calls returns at
 * once, so every later choice is skipped. Act reads the driver's result, and compares the
 * backend's count of boxes with the count it saw after the previous action, so a box raised by
 * this action becomes the error. MakeChoices returns that error, or empty.
 */
#include "ui/headless_choices.h"

#include <optional>

#include "platform/numbers.h"
#include "res/control_ids.h"

namespace vexa {
namespace open_files = res::open_files;
namespace {

// What a choice needs when the dialog keeps its control off: the body
// options follow "Validate Format of Packet Data".
const char* NeedOf(int control) {
    // Only the four body options are tied to --body-checks; any other control the driver refuses,
    // such as a tolerance field, gets the generic text.
    switch (control) {
        case open_files::kSimulatedPcm:
        case open_files::kSimulated1553:
        case open_files::kMaxErrorsPerPacket:
        case open_files::kMaxErrorsPerChannel: return "needs --body-checks";
        default: return "cannot be chosen here";
    }
}

class Chooser {
public:
    Chooser(ui::Dialog& d, ui::Driver& driver, const ui::HeadlessBackend& backend)
        : d_(d), driver_(driver), backend_(backend) {}

    // Checks box or radio button `control` when asked for.
    void Check(bool wanted, int control, const char* option) {
        // A click is sent only to an unchecked control, so a box that is already set is never
        // clicked again.
        if (!wanted || !error_.empty() || d_.GetCheck(control)) return;
        Act(driver_.Click(d_, control), control, option, "");
    }
    void Type(const std::optional<std::string>& text, int control, const char* option) {
        if (!text || !error_.empty()) return;
        Act(driver_.Type(d_, control, *text), control, option, *text);
    }
    void Channel(const std::optional<std::string>& id) {
        if (!id || !error_.empty()) return;
        // ShowSourceKind in the dialog turns the channel list off for a directory source, so a
        // disabled list stands for a directory PATH.
        if (!d_.IsEnabled(open_files::kChannelList)) {
            error_ = "--channel needs PATH to be one recording, not a directory";
            return;
        }
        // Both the option and each entry go through DecimalToInt, so the match is by number rather
        // than by exact text.
        const int wanted = platform::DecimalToInt(*id);
        // Entry 0 is " All channels".
        for (int i = 1; i < d_.ComboCount(open_files::kChannelList); ++i) {
            if (platform::DecimalToInt(d_.ComboEntry(open_files::kChannelList, i)) != wanted) continue;
            Act(driver_.SelectCombo(d_, open_files::kChannelList, i), open_files::kChannelList, "--channel", *id);
            return;
        }
        // Reached only when no entry from 1 on matched.
        error_ = "--channel " + *id + ": the TMATS has no channel " + *id + " to validate";
    }
    const std::string& Error() const { return error_; }

private:
    // A false `taken` means the driver could not act on the control, and NeedOf supplies the
    // reason; for example a refused "--max-errors-per-packet" with "12" gives
    // "--max-errors-per-packet 12 needs --body-checks". The count is always refreshed, so the next
    // action reports only the boxes it raised itself.
    void Act(bool taken, int control, const char* option, const std::string& value) {
        const std::string shown = value.empty() ? std::string(option) : std::string(option) + " " + value;
        if (!taken) {
            error_ = shown + " " + NeedOf(control);
        } else if (backend_.Boxes().size() > boxes_) {
            error_ = shown + ": " + backend_.Boxes().back().text;
        }
        boxes_ = backend_.Boxes().size();
    }

    ui::Dialog& d_;
    ui::Driver& driver_;
    const ui::HeadlessBackend& backend_;
    // Members are initialised in declaration order, and backend_ is declared above, so it is
    // already bound when this count is taken.
    std::size_t boxes_ = backend_.Boxes().size();
    std::string error_;
};

}  // namespace

std::string MakeChoices(ui::Dialog& d, ui::Driver& driver, const ui::HeadlessBackend& backend,
                        const HeadlessOptions& options) {
    Chooser c(d, driver, backend);
    // --body-checks is made before the four choices that NeedOf ties to it, so they come after it
    // in the order.
    c.Channel(options.channel);
    c.Check(options.bodyChecks, open_files::kBodyChecks, "--body-checks");
    c.Check(options.simulatedPcm, open_files::kSimulatedPcm, "--simulated-pcm");
    c.Check(options.simulated1553, open_files::kSimulated1553, "--simulated-1553");
    c.Type(options.maxErrorsPerPacket, open_files::kMaxErrorsPerPacket, "--max-errors-per-packet");
    c.Type(options.maxErrorsPerChannel, open_files::kMaxErrorsPerChannel, "--max-errors-per-channel");
    c.Type(options.intraPacketTolerance, open_files::kIntraPacketTolerance, "--intra-packet-tolerance");
    c.Type(options.timePacketTolerance, open_files::kTimePacketTolerance, "--time-packet-tolerance");
    c.Check(options.allPackets, open_files::kAllPackets, "--all-packets");
    // Comes after --all-packets and --channel, which its help text says it clears.
    c.Check(options.spaceDelimited, open_files::kSpaceDelimited, "--space-delimited");
    c.Type(options.maxSameError, open_files::kMaxSameError, "--max-same-error");
    return c.Error();
}

}  // namespace vexa
