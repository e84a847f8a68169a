#pragma once
// A measurement session: a sample holding measured objects (the rows, owned)
// and the measurement keys their values refer to (the columns, only ever
// appended), plus four counters used to number new objects.
//
// Stream form (WriteStream2): the sample part; version word (12109, 2); the
// four counters; column count and columns (measurement name, channel name);
// row count and every row as a whole object.
#include <memory>
#include <set>
#include <vector>

#include "XDataSample.h"
#include "XMeasurementKey.h"
#include "XMeasurementObject.h"

class XDataMeasurementSession : public XDataSample {
public:
    static constexpr XVersion kVersion{12109, 2};
    // The child folder of an image sample that holds its sessions.
    static constexpr const char* kSessionFolderName = "Measurement Sessions";

    // Counter words.
    enum Counter : size_t {
        kNextObjectID = 0,       // the ID for the next new object
        kNextJoinedObject = 1,   // the number for the next joined region or line
        kCounterWord2 = 2,       // stored and copied, not otherwise used
        kNextJoinedTrack = 3,    // the number for the next joined track
        kCounterCount = 4
    };

    explicit XDataMeasurementSession(const XString& name = kEmptyString);
    ~XDataMeasurementSession() override = default;
    XDataMeasurementSession(const XDataMeasurementSession&) = delete;
    XDataMeasurementSession& operator=(const XDataMeasurementSession&) = delete;

    XVersion GetVersion() const override { return kVersion; }
    // A new session with the empty name that copied this one.
    std::unique_ptr<XDataSample> Duplicate(UInt32 purpose) const override;
    // Takes the columns, clones of the rows, the counters and the name of
    // another session (reported and ignored when the source is no session).
    void Copy(const XDataSample& source, UInt32 purpose) override;
    // Makes every row's deferred data resident.
    void FetchAllRowData() override;
    UInt64 GetStreamUsage() const override;
    // Reads a session of version 0 to 2, repairing what older versions stored;
    // a failed read throws and keeps the old contents.
    void ReadStream2(XStream& stream, UInt32 options) override;
    void WriteStream2(XStream& stream, UInt32 options) const override;

    // Columns.
    size_t GetColumnCount() const { return itsColumns.size(); }
    const std::vector<XMeasurementKey>& GetColumns() const { return itsColumns; }
    const XString& GetColumnMeasurementName(size_t col) const;
    const XString& GetColumnChannelName(size_t col) const;
    // The index of the first column equal to the key, appended when there is none.
    UInt32 FindOrAddColumn(const XString& measurementName, const XString& channelName);
    // The index of the first column equal to the key, or -1.
    SInt32 FindColumn(const XString& measurementName, const XString& channelName) const;
    // The distinct measurement names, and the distinct non-empty channel names, of the columns.
    std::set<XString> GetMeasurementNames() const;
    std::set<XString> GetChannelNames() const;

    // Rows.
    size_t GetRowCount() const { return itsRows.size(); }
    // The object of a row, or null (reported) when the row is out of range.
    virtual XMeasurementObject* GetRow(size_t row);
    const XMeasurementObject* GetRow(size_t row) const;
    // Appends a clone of the object, attached to this session; returns its row.
    // Adding or setting a row keeps the object-ID counter past the object's
    // ID and the joined-track counter, which numbers tracking IDs, past its
    // "Tracking ID", so that the next object taken from them is new.
    size_t AddRow(const XMeasurementObject& object);
    // Replaces the object of a row by a clone of `object`, attached to this session.
    void SetRow(size_t row, const XMeasurementObject& object);
    // Deletes the rows at the given indices; later rows move up.
    void DeleteRows(std::vector<size_t> rows);

    // Counters: read one, then increase it by one with TakeCounter, which
    // raises XException kErrTooLarge rather than wrap round to numbers given before.
    UInt32 GetCounter(Counter word) const { return itsCounters[word]; }
    void SetCounter(Counter word, UInt32 value) { itsCounters[word] = value; }
    UInt32 TakeCounter(Counter word);
    // The next object ID (counter word 0), checked to fit an object's signed ID.
    SInt32 TakeObjectID();

    // The IDs of the sessions of an image sample: the children of class 12109
    // in its "Measurement Sessions" folder, in the library's order (none when
    // it has no such folder). Uses the default library.
    static std::vector<UInt32> GetSessionIDs(UInt32 imageSampleID);
    // The sample a session in the default library measures: its parent
    // above any folders (0 when there is none).
    static UInt32 GetImageOf(UInt32 sessionID);

private:
    using Rows = std::vector<std::unique_ptr<XMeasurementObject>>;

    const XMeasurementObject* RowAt(size_t row, int line) const;
    void KeepCountersPast(const XMeasurementObject& object);
    void RepairSurfaceAreas();
    void RepairVelocities();

    std::vector<XMeasurementKey> itsColumns;
    Rows itsRows;
    UInt32 itsCounters[kCounterCount] = {1, 1, 1, 1};
};
