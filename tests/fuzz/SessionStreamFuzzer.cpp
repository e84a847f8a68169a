// Reads a measurement session's stored form (the sample part, the session's
// counters and columns, then its rows as whole objects), then uses it as the
// tables do: the column model, every cell's value and the summary.
#include "RoundTrip.h"
#include "XDataMeasurementSession.h"
#include "XMeasurementDisplayStrategyManager.h"
#include "XMeasurementObject.h"
#include "XSessionColumnModel.h"
#include "XSummarizeSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartFuzzHost();
    XMemoryStream in(data, size);
    XDataMeasurementSession session;
    try {
        session.ReadStream2(in, 0);
    } catch (const XException&) {
        // A refused read must leave the session as it found it: no rows and no columns.
        FuzzCheck(session.GetRowCount() == 0 && session.GetColumnCount() == 0, "a refused read changed the session");
        return 0;
    }
    // Every row must point back to this session. Every value's key index must fall below the
    // column count.
    for (size_t row = 0; row < session.GetRowCount(); ++row) {
        const XMeasurementObject* object = session.GetRow(row);
        FuzzCheck(object && object->GetSession() == &session, "a row is not bound to its session");
        for (const XMeasurementObject::Value& value : object->GetValues())
            FuzzCheck(value.itsKeyIndex < session.GetColumnCount(), "a value names a missing column");
    }
    (void)session.GetStreamUsage();

    // The model's columns and the summary are discarded; building them must only not fault.
    XSessionColumnModel model(session, 0, XMeasurementDisplayStrategyManager::GetManager());
    std::vector<XColumnPair> columns = model.GetColumns();
    std::vector<std::vector<double>> rows;
    std::vector<XString> names;
    SummarizeSession(session, columns, rows, names);

    CheckRoundTrip([&](XStream& out) { session.WriteStream2(out, 0); },
                   [](XStream& in, XStream& out) {
                       XDataMeasurementSession again;
                       again.ReadStream2(in, 0);
                       again.WriteStream2(out, 0);
                   });
    std::unique_ptr<XDataSample> copy = session.Duplicate(0);
    XMemoryStream a, b;
    session.WriteStream2(a, 0);
    // The copy's name may differ, so it takes the session's name before the two writes are
    // compared byte for byte.
    copy->SetName(session.GetName());
    copy->WriteStream2(b, 0);
    FuzzCheck(a.GetBuffer() == b.GetBuffer(), "a duplicate writes other bytes");
    return 0;
}
