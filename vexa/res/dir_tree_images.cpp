// Bitmap 141: the Select Directory tree's fifteen images, 17 pixels wide each:
// closed and open folder, the drive types 2 to 6, then network resources.
#include "res/resource_ids.h"
#include "res/tables.h"

namespace vexa::res {
namespace {

// The rows follow the XPM layout. The header gives width 255, height 16, 8 colours and 1 character
// per pixel. Then come 8 lines, each mapping one character to a colour, with "." as None, the
// transparent colour. Then come 16 pixel rows of 255 characters each. The width is the fifteen
// 17-pixel images side by side, so image n spans columns 17n to 17n + 16. Adding a colour means
// raising the 8 in the header, and a row of any other length no longer matches the width.
constexpr const char* kDirTree[] = {
    "255 16 8 1",
    ". c None",
    "k c #000000",
    "y c #E0C050",
    "o c #F0E090",
    "w c #FFFFFF",
    "b c #2050C0",
    "g c #008000",
    "r c #C00000",
    "...............................................................................................................................................................................................................................................................",
    "...............................................................................................................................................................................................................................................................",
    "..........................................................................................kkkkkkk........................kkkkkkkkkkkkk....kkkkkkkkkkkkk....kkkkkkkkkkkkk....kkkkkkkkkkkkk....kkkkkkkkkkkkk....kkkkkkkkkkkkk....kkkkkkkkkkkkk....kkkkkkkkkkkkk..",
    ".kkkkkk...........kkkkkk..................................................................kwwwwwk........................kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk..",
    ".kyyyyk...........kyyyyk..................................................................kwwwwwk........................kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk..",
    ".kkkkkkkkkkkkkkk..kkkkkkkkkkkkkkk..kkkkkkkkkkkkkkk..kkkkkkkkkkkkkkk..kkkkkkkkkkkkkkk..kkkkkwwwwwkkkkk..kkkkkkkkkkkkkkk...kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk..",
    ".kyyyyyyyyyyyyyk..kyyyyyyyyyyyyyk..kwwwwwwwwwwwwwk..kwwwwwwwwwwwwwk..kwwwwwwwwwwwwwk..kwwwkwwwwwkwwwk..kwwwwwwwwwwwwwk...kbbbbbbbbbbbk....kwbbbbbbbbbbk....kwwbbbbbbbbbk....kwwwbbbbbbbbk....kwwwwbbbbbbbk....kwwwwwbbbbbbk....kwwwwwwbbbbbk....kwwwwwwwbbbbk..",
    ".kyyyyyyyyyyyyyk..kyyyyyyyyyyyyyk..kwwwwwwwwwwwwwk..kwwwwwwwwwwwwwk..kwwwwwwwwwwwwwk..kwwwkwwwwwkwwwk..kwwwwwwwwwwwwwk...kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk..",
    ".kyyyyyyyyyyyyyk..kykkkkkkkkkkkkkk.kwbbwwwwwwwwwwk..kwgggwwwwwwwwwk..kwrrrrwwwwwwwwk..kwbbkwwwwwkwwwk..kwrrrrrrwwwwwwk...kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk..",
    ".kyyyyyyyyyyyyyk..kykooooooooooook.kwwwwwwwwwwwwwk..kwwwwwwwwwwwwwk..kwwwwwwwwwwwwwk..kwwwkwwwwwkwwwk..kwwwwwwwwwwwwwk...kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk....kbbbbbbbbbbbk..",
    ".kyyyyyyyyyyyyyk..kykooooooooooook.kwwwwwwwwwwwwwk..kwwwwwwwwwwwwwk..kwwwwwwwwwwwwwk..kwwwkwwwwwkwwwk..kwwwwwwwwwwwwwk...kkkkkkkkkkkkk....kkkkkkkkkkkkk....kkkkkkkkkkkkk....kkkkkkkkkkkkk....kkkkkkkkkkkkk....kkkkkkkkkkkkk....kkkkkkkkkkkkk....kkkkkkkkkkkkk..",
    ".kyyyyyyyyyyyyyk..kykooooooooooook.kkkkkkkkkkkkkkk..kkkkkkkkkkkkkkk..kkkkkkkkkkkkkkk..kkkkkwwwwwkkkkk..kkkkkkkkkkkkkkk.......kkkkk............kkkkk............kkkkk............kkkkk............kkkkk............kkkkk............kkkkk............kkkkk......",
    ".kyyyyyyyyyyyyyk..kykooooooooooook........................................................kwwwwwk............................kkkkk............kkkkk............kkkkk............kkkkk............kkkkk............kkkkk............kkkkk............kkkkk......",
    ".kkkkkkkkkkkkkkk..kkkkkkkkkkkkkkkk........................................................kwwwwwk............................kkkkk............kkkkk............kkkkk............kkkkk............kkkkk............kkkkk............kkkkk............kkkkk......",
    "..........................................................................................kkkkkkk..............................................................................................................................................................",
    "...............................................................................................................................................................................................................................................................",
};

}  // namespace

// Joins the pixel rows with the bitmap id kIdbDirTree. The table sits in the unnamed namespace, so
// this object is its only handle outside the file. Inserting an image shifts every later image's
// columns by 17 and needs the header width raised by 17.
const ui::ImageResource kDirTreeImages{kIdbDirTree, kDirTree};

}  // namespace vexa::res
