#pragma once
// "Merge sessions": one new session holding copies of the region objects of
// session one and then of session two, in row order; timepoints play no part.
#include "XArithmeticOperation.h"

class XArithmeticMerge : public XArithmeticOperation {
public:
    using XArithmeticOperation::XArithmeticOperation;

    XString GetName() const override { return "Merge sessions"; }
    void DoOperation(const std::set<double>& timepoints) override;
};
