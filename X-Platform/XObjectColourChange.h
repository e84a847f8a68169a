#pragma once
// Recolouring chosen objects of a measurement session as one undo step
// "Change Object Colors": their default (contrasting) colours, one custom
// colour, or a rainbow. Shared by the colour dialog and the `recolour` command.
//
// The rainbow gives the object at position i of n the colour of light of
// 650 - 200 i / n nanometres (XARGB32Colour::SetWavelength: piecewise linear
// from red at 645 nm and above through yellow, green at 510 nm, cyan at
// 490 nm to blue at 450 nm), fully opaque: the first object is red and the
// colours run towards blue.
#include <functional>
#include <vector>

#include "XARGB32Colour.h"
#include "XString.h"

class XObjectColourChange {
public:
    enum class Choice { kContrasting, kCustom, kRainbow };

    static constexpr double kRainbowStart = 650.0;  // nm, the first object's
    static constexpr double kRainbowSpan = 200.0;   // nm, towards blue

    // "Change Object Colors".
    static const XString& GetUndoName();

    // The rainbow colour of position `position` of `count` objects.
    static XARGB32Colour GetRainbowColour(size_t position, size_t count);

    // The objects in the order of the rows that show them (`displayRow` gives
    // an object's row, or -1 when it is not shown); objects not shown follow,
    // by object index. The order the rainbow runs in.
    static std::vector<UInt32> OrderByDisplayRows(std::vector<UInt32> objects,
                                                  const std::function<SInt32(UInt32)>& displayRow);

    // Gives the objects (indices into the session's rows; for the rainbow in
    // the order its colours run) their new colours, each object replaced by a
    // recoloured clone, as one undo step with a progress of one step per
    // object. A contrasting colour is the clone's default colour (tracking ID,
    // else ID; alpha 127); a custom colour is used as given.
    // XException kErrBadArgument when an index is not an object of the
    // session or occurs twice; kErrWrongSampleClass when the sample is not a
    // session. Any failure changes nothing.
    static void Apply(UInt32 sessionID, const std::vector<UInt32>& objects, Choice choice,
                      const XARGB32Colour& custom = {});
};
