/*
 * Takes a setup record's TMATS text out of a packet and writes it to a content file with one line
 * per ';'-ended attribute. SplitTmatsLines gives every ';' a line end, keeping an existing CR LF
 * or LF CR pair and adding '\n' otherwise.
 */
#include "engine/output/tmats_content_file.h"

#include "platform/text_file.h"

namespace vexa {

std::string_view SetupRecordText(const ch10::PacketView& view, const ch10::PacketHeader& header) {
    // The text length is dataLength minus 4; a dataLength below 4 gives empty text.
    const uint64_t declared = header.dataLength >= 4 ? header.dataLength - 4u : 0u;
    const auto text = view.Slice(kSetupTextStart, static_cast<std::size_t>(declared));
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

std::string SplitTmatsLines(std::string_view t) {
    std::string out;
    out.reserve(t.size() + t.size() / 8 + 1);
    const std::size_t n = t.size();
    bool lineOpen = false;  // text since the last ';' line end
    std::size_t i = 0;
    while (i < n) {
        const char c = t[i];
        if (c != ';') {
            out.push_back(c);
            lineOpen = true;
            ++i;
            continue;
        }
        out.push_back(';');
        lineOpen = false;
        // A ';' already followed by a CR LF or LF CR pair keeps that pair as it is.
        if (i + 2 < n && ((t[i + 1] == '\r' && t[i + 2] == '\n') || (t[i + 1] == '\n' && t[i + 2] == '\r'))) {
            out.push_back(t[i + 1]);
            out.push_back(t[i + 2]);
            i += 3;
            continue;
        }
        // Otherwise '\n' is added and one following CR or LF is consumed, so "A;B;\r" becomes
        // "A;\nB;\n".
        out.push_back('\n');
        i += 1;
        if (i < n && (t[i] == '\r' || t[i] == '\n')) ++i;
    }
    // Trailing text with no closing ';' still ends with a newline.
    if (lineOpen) out.push_back('\n');
    return out;
}

ContentFileResult WriteContentFile(const std::string& path, std::string_view text) {
    platform::TextFile file;
    if (!file.Open(path, "w+")) return ContentFileResult::OpenFailed;
    // The file counts as written only when both the write and the flush succeed; Close is still
    // attempted either way.
    const bool written = file.Write(SplitTmatsLines(text)) && file.Flush();
    const bool closed = file.Close();
    return written && closed ? ContentFileResult::Written : ContentFileResult::WriteFailed;
}

}  // namespace vexa
