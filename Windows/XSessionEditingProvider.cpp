/*
 * Implements the editing protocol through the module's table and arithmetic helpers.
 * RecolourObjects maps the protocol's colouring onto a colour-change choice, reorders the indices
 * by display row first for a rainbow, and returns the indices in the order they were used. Joining
 * and arithmetic each build their own XArithmeticHelper on the caller's top view.
 */
#include "XSessionEditingProvider.h"

#include "WMeasurementsTable.h"
#include "XArithmeticHelper.h"
#include "XArithmeticOperation.h"
#include "XObjectColourChange.h"

void XSessionEditingProvider::DeleteObjects(UInt32 sessionID, const std::vector<UInt32>& objectIndices) const {
    WMeasurementsTable::DeleteObjects(sessionID, objectIndices);
}

std::vector<UInt32> XSessionEditingProvider::RecolourObjects(UInt32 sessionID, std::vector<UInt32> objectIndices,
                                                             Colouring colouring, const XARGB32Colour& custom,
                                                             const std::function<SInt32(UInt32)>& displayRow) const {
    // Any colouring other than rainbow or custom uses the contrasting choice.
    XObjectColourChange::Choice choice = XObjectColourChange::Choice::kContrasting;
    if (colouring == Colouring::kRainbow) {
        choice = XObjectColourChange::Choice::kRainbow;
        // For a rainbow, the indices are ordered by display row first, so the colours follow the
        // table's order.
        objectIndices = XObjectColourChange::OrderByDisplayRows(std::move(objectIndices), displayRow);
    } else if (colouring == Colouring::kCustom) {
        choice = XObjectColourChange::Choice::kCustom;
    }
    XObjectColourChange::Apply(sessionID, objectIndices, choice, custom);
    return objectIndices;
}

bool XSessionEditingProvider::JoinObjects(XView* topView, UInt32 sessionID, const std::vector<UInt32>& rows) const {
    XArithmeticHelper helper(topView, false);
    // The join is done only when the helper allows it; false means nothing was changed.
    if (!helper.CanJoinObjects(sessionID, rows)) return false;
    helper.JoinObjects(sessionID, rows);
    return true;
}

XSessionEditingProtocol::ArithmeticResult XSessionEditingProvider::PerformArithmetic(XView* topView,
                                                                                    UInt32 operation,
                                                                                    UInt32 sessionOne,
                                                                                    UInt32 sessionTwo) const {
    XArithmeticHelper helper(topView, true);
    helper.SetCurrentOperation(operation);
    // The operation is selected first, so the two sessions are set on the selected operation.
    XArithmeticOperation& current = *helper.GetCurrentOperation();
    current.SetSessionOne(sessionOne);
    current.SetSessionTwo(sessionTwo);
    helper.PerformOperation();
    // The name and output session IDs are read after the operation has run.
    return {current.GetName(), current.GetOutputSessionIDs()};
}
