/*
 * Offers the chart view for samples of the default library whose version is a chart's.
 */
#include "XChartView.h"

#include "XDataChart.h"
#include "XSampleDB.h"

UInt32 XChartViewStrategy::CanViewSample(UInt32 sampleID) const {
    if (!XSampleDB::HasDefault() || !XSampleDB::GetDB().Exists(sampleID)) return 0;
    return XSampleDB::GetDB().GetSampleVersion(sampleID).IsA(XDataChart::kVersion) ? kPriority : 0;
}
