/*
 * Lays a channel-information record out as sheet rows through the SheetCalls interface. Each
 * enabled channel gets one row, numbered from 1. Column 1 holds the channel id, column 2 the data
 * type's name when the type table knows the code, and columns 3 to 11 the PCM settings when a PCM
 * record has the same channel id. The same enabled count sizes the sheet and gives callers a
 * total.
 */
#include "ui/channel_sheet.h"

#include <cstring>

#include "platform/format.h"
#include "engine/stream/data_type_table.h"

namespace vexa {
namespace {

// This is a linear search in which the first record with the id wins; a null array, or a PcmCount
// of zero or less, finds nothing.
const PCM_CHAN_INFO* FindPcmRecord(const CHAN_INFO& info, uint16_t channelId) {
    if (info.PcmChannels == nullptr) return nullptr;
    for (int i = 0; i < info.PcmCount; ++i)
        if (info.PcmChannels[i].ChannelID == channelId) return &info.PcmChannels[i];
    return nullptr;
}

const char* DataModeText(int16_t mode) {
    switch (mode) {
        case 1: return "Unpacked";
        case 2: return "Packed";
        case 3: return "Throughput";
        // For example, a mode of 0 or 4 leaves column 11 blank.
        default: return "";  // no mode the sheet can name: an empty cell
    }
}

// The column is set before the text, because SetText writes into the current row and column.
void Cell(SheetCalls& sheet, int column, const std::string& text) {
    sheet.SetCol(column);
    sheet.SetText(text);
}

void PcmCells(SheetCalls& sheet, const PCM_CHAN_INFO& pcm) {
    // The name field need not hold its NUL.
    Cell(sheet, 3, std::string(pcm.DataLinkName, strnlen(pcm.DataLinkName, sizeof pcm.DataLinkName)));
    // The casts to int (and to unsigned with %u) keep each argument matching its printf-style
    // conversion.
    Cell(sheet, 4, platform::Format("%d", static_cast<int>(pcm.BitRate)));
    Cell(sheet, 5, pcm.PolarityInverted != 0 ? "Inverted" : "Normal");
    Cell(sheet, 6, pcm.D9Inverted != 0 ? "Inverted" : "Normal");
    Cell(sheet, 7, platform::Format("%d", static_cast<int>(pcm.WordLength)));
    Cell(sheet, 8, pcm.LsbFirst != 0 ? "LSB First" : "MSB First");
    Cell(sheet, 9, platform::Format("%d", static_cast<int>(pcm.NumFrames)));
    Cell(sheet, 10, platform::Format("%d", static_cast<int>(pcm.NumWords)));
    // Column 11 is the last of the kChannelSheetColumns columns.
    Cell(sheet, 11, DataModeText(pcm.DataMode));
}

}  // namespace

int EnabledChannelCount(const CHAN_INFO* info) {
    // A null record, a null channel array or a count of zero or less all give 0.
    if (info == nullptr || info->Channels == nullptr || info->ChannelCount <= 0) return 0;
    int count = 0;
    for (int i = 0; i < info->ChannelCount; ++i)
        if (info->Channels[i].Enable != 0) ++count;
    return count;
}

void FillChannelSheet(const CHAN_INFO* info, SheetCalls& sheet) {
    // The row count is set even when the input is empty, so such a sheet gets 0 rows.
    sheet.SetMaxRows(EnabledChannelCount(info));
    if (info == nullptr || info->Channels == nullptr || info->ChannelCount <= 0) return;
    int row = 0;
    for (int i = 0; i < info->ChannelCount; ++i) {
        const CHAN_ENTRY& entry = info->Channels[i];
        if (entry.Enable == 0) continue;
        // Pre-increment numbers the rows from 1: with Enable flags 1, 0, 1 the loop fills rows 1
        // and 2, matching SetMaxRows(2).
        sheet.SetRow(++row);
        Cell(sheet, 1, platform::Format("%u", static_cast<unsigned>(entry.ChannelID)));
        // The table's own rows only: a code it lacks leaves the cell empty.
        if (const DataTypeRow* type = FindDataTypeRow(entry.DataType)) Cell(sheet, 2, type->name);
        // The PCM records are searched once per enabled channel, so the work grows as channels
        // times PCM records.
        if (const PCM_CHAN_INFO* pcm = FindPcmRecord(*info, entry.ChannelID)) PcmCells(sheet, *pcm);
    }
}

}  // namespace vexa
