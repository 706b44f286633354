#include "validitysection.h"

namespace {

enum ValidityText : int {
    TxtNoteDisclosureLow = 187,  // "OBS! Åbenhed råscore < 34. ..."
    TxtNoteDisclosureHigh = 189, // "OBS! Åbenhed råscore > 178. ..."
    TxtNoteCaution = 186,        // "OBS! Base rate værdi > 75. ..."
    TxtNoteOmissions = 742,      // "Note: Antal udeladte svar bør være 0 ..."
    TxtNoteValidity = 746,       // "Note: Validitetsscore bør være 0 ..."
    TxtNoteDisclosure = 747,     // "Note: Åbenhed råscore bør være mellem 34 og 178 ..."
    TxtNoteAttention = 748,    // "Note: Det anbefales at være opmærksom, hvis BR score > 75 ..."
    TxtInvalidOmissions = 800, // "Hele denne besvarelse er ugyldig (udeladte svar > 11)."
    TxtInvalidValidity = 801,  // "Hele denne besvarelse er ugyldig (validitetsscore >= 2)."
    TxtDoubtfulValidity = 802, // "Denne besvarelse kan have tvivlsom validitet ..."
};

} // namespace

ValidityContent validityContent(const ScoreRecord& r)
{
    ValidityContent c;
    c.omissions = r.iTotalOmissions;
    c.omissionNoteId = r.iTotalOmissions > 11 ? TxtInvalidOmissions : TxtNoteOmissions;

    const int v = r.iRaw[ScaleV];
    const int x = r.iRaw[ScaleX];
    int notes[4] = {TxtNoteValidity, TxtNoteDisclosure, TxtNoteAttention, TxtNoteAttention};
    if (v == 1)
        notes[0] = TxtDoubtfulValidity;
    else if (v > 1)
        notes[0] = TxtInvalidValidity;
    if (x < 34)
        notes[1] = TxtNoteDisclosureLow;
    else if (x > 178)
        notes[1] = TxtNoteDisclosureHigh;
    if (r.iBR_value[ScaleY] > 75)
        notes[2] = TxtNoteCaution;
    if (r.iBR_value[ScaleZ] > 75)
        notes[3] = TxtNoteCaution;

    for (int scale = ScaleV; scale <= ScaleZ; ++scale) {
        ValidityBlock& b = c.blocks[scale];
        b.scale = scale;
        b.titleId = kScales[scale].longNameId;
        b.noteId = notes[scale];
        b.raw = r.iRaw[scale];
        b.finalBR = r.iBR_value[scale];
        b.showBR = scale != ScaleV;
    }
    return c;
}
