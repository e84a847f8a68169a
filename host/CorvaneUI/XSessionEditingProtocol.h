#pragma once
// Changes to the module's measurement sessions, each one undo step:
// deleting objects, recolouring them, joining objects, and session
// arithmetic. Published by the module in the host data registry.
#include <functional>
#include <vector>

#include "XARGB32Colour.h"
#include "XRegistryProtocol.h"
#include "XString.h"

class XView;

class XSessionEditingProtocol : public virtual XRegistryProtocol {
public:
    static constexpr const char* kProtocolName = "SessionEditing";

    enum class Colouring { kContrasting, kCustom, kRainbow };
    // What an arithmetic operation made.
    struct ArithmeticResult {
        XString itsOperationName;
        std::vector<UInt32> itsOutputSessionIDs;
    };

    // Deletes the objects at these indices of the session.
    virtual void DeleteObjects(UInt32 sessionID, const std::vector<UInt32>& objectIndices) const = 0;
    // Gives the objects new colours. A rainbow runs down the rows that show
    // the objects (`displayRow` gives an object's row, -1 when not shown;
    // objects not shown follow). Answers the objects in the order they were coloured.
    virtual std::vector<UInt32> RecolourObjects(UInt32 sessionID, std::vector<UInt32> objectIndices,
                                                Colouring colouring, const XARGB32Colour& custom,
                                                const std::function<SInt32(UInt32)>& displayRow) const = 0;

    // Joins the objects into one new object at the end of the session. False,
    // changing nothing, when they cannot be joined: it takes two or more of
    // one kind (regions, polylines, or tracks that share no timepoint).
    virtual bool JoinObjects(XView* topView, UInt32 sessionID, const std::vector<UInt32>& rows) const = 0;

    // Runs the operation at `operation` in the operator list (merge,
    // colocalise, internalise, subtract) on two sessions of the top view's sample.
    virtual ArithmeticResult PerformArithmetic(XView* topView, UInt32 operation, UInt32 sessionOne,
                                               UInt32 sessionTwo) const = 0;
};
