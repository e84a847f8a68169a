/*
 * Copies every region object of session one and then of session two into a single merged output.
 * Rows are taken in order, and rows that are not regions are left out.
 */
#include "XArithmeticMerge.h"

#include "XArithmeticOutput.h"
#include "XDBGetSample.h"
#include "XProgress.h"
#include "XRegionMeasurementObject.h"

void XArithmeticMerge::DoOperation(const std::set<double>&) {
    XDBGetSample<XDataMeasurementSession> one(GetSessionOne()), two(GetSessionTwo());
    XProgress progress(GetProgressTotal(UInt64(one->GetRowCount()) + two->GetRowCount() + 1), 3, 2000, false);
    XArithmeticOutput merged(MakeOutputName(one->GetName(), "merged with", two->GetName()));
    for (const XDataMeasurementSession* session : {one.Get(), two.Get()})
        for (size_t row = 0; row < session->GetRowCount(); ++row) {
            const XMeasurementObject* object = session->GetRow(row);
            // Rows that are not regions are skipped but still add a progress step, so the total is
            // reached.
            if (dynamic_cast<const XRegionMeasurementObject*>(object)) merged.AddCopy(*object);
            progress.Increment();
        }
    // The final step booked by the +1 in the total is added inside StoreOutputs.
    StoreOutputs({&merged}, progress);
}
