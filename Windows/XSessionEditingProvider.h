#pragma once
// The module's side of XSessionEditingProtocol: deleting, recolouring and
// joining objects, and session arithmetic, as the view's commands do them.
#include "XSessionEditingProtocol.h"

class XSessionEditingProvider : public XSessionEditingProtocol {
public:
    void DeleteObjects(UInt32 sessionID, const std::vector<UInt32>& objectIndices) const override;
    std::vector<UInt32> RecolourObjects(UInt32 sessionID, std::vector<UInt32> objectIndices, Colouring colouring,
                                        const XARGB32Colour& custom,
                                        const std::function<SInt32(UInt32)>& displayRow) const override;
    bool JoinObjects(XView* topView, UInt32 sessionID, const std::vector<UInt32>& rows) const override;
    ArithmeticResult PerformArithmetic(XView* topView, UInt32 operation, UInt32 sessionOne,
                                       UInt32 sessionTwo) const override;
};
