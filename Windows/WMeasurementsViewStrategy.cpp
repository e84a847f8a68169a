/*
 * Decides whether the measurements view fits a sample: only an existing image sample with at least
 * one measurement session gets kPriority, anything else 0; CreateView makes a fresh
 * WMeasurementsView.
 */
#include "WMeasurementsViewStrategy.h"

#include "WMeasurementsView.h"
#include "XDataMeasurementSession.h"
#include "XImageSample.h"
#include "XSampleDB.h"

UInt32 WMeasurementsViewStrategy::CanViewSample(UInt32 sampleID) const {
    if (!XSampleDB::HasDefault() || !XSampleDB::GetDB().Exists(sampleID)) return 0;
    if (!XSampleDB::GetDB().GetSampleVersion(sampleID).IsA(XImageSample::kVersion)) return 0;
    return XDataMeasurementSession::GetSessionIDs(sampleID).empty() ? 0 : kPriority;
}

std::unique_ptr<XView> WMeasurementsViewStrategy::CreateView() { return std::make_unique<WMeasurementsView>(); }
