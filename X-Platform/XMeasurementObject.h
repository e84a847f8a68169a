#pragma once
// A measured object: an ID, a name, a colour and double values keyed by
// measurement key. An object stands alone (its values index its own key list)
// or is a row of a measurement session (its values index the session's
// columns and its own key list is empty).
//
// Stream form of the base part (WriteStream2): version word (12106, 1); ID;
// name; own-key count and keys (measurement name, channel name); value count
// and values (key index, double); colour (ARGB32, from version 1 on). Each
// object class follows it with its own version word and its geometry.
#include <memory>
#include <set>
#include <vector>

#include "XARGB32Colour.h"
#include "XMeasurementKey.h"
#include "XStorable.h"
#include "XString.h"

class XDataMeasurementSession;

class XMeasurementObject : public XStorable {
public:
    static constexpr XVersion kVersion{12106, 1};

    struct Value {
        UInt32 itsKeyIndex = 0;
        double itsValue = 0;
        bool operator==(const Value&) const = default;
    };

    // ID 0, no name, opaque black, no keys or values, alone.
    XMeasurementObject() = default;
    // An object with an ID (which must be positive) and the default colour.
    XMeasurementObject(SInt32 id, const XString& name);
    ~XMeasurementObject() override = default;
    XMeasurementObject& operator=(const XMeasurementObject&) = delete;

    XVersion GetVersion() const override { return kVersion; }
    std::unique_ptr<XStorable> Clone() const override = 0;
    // The same object under its own type: same class, ID, name, colour,
    // values and geometry; always alone (see the copy constructor).
    std::unique_ptr<XMeasurementObject> CloneObject() const;
    UInt64 GetStreamUsage() const override { return 4; }
    // The base part; a failed read throws XException and the reader discards the object.
    void ReadStream2(XStream& stream, UInt32 options) override;
    void WriteStream2(XStream& stream, UInt32 options) const override;

    // Makes deferred geometry data resident.
    virtual void FetchData() {}
    // The source-data flag of the object's kind (XSourceData.h).
    virtual UInt32 GetSourceDataType() const = 0;
    virtual XARGB32Colour GetColour() const { return itsColour; }
    virtual void SetColour(const XARGB32Colour& colour) { itsColour = colour; }

    SInt32 GetID() const { return itsID; }
    void SetID(SInt32 id) { itsID = id; }
    const XString& GetName() const { return itsName; }
    void SetName(const XString& name) { itsName = name; }

    // The value under a key, NaN when the object has none.
    double GetValue(const XString& measurementName, const XString& channelName = kEmptyString) const;
    // Sets or replaces the value under a key (adding the key to the session's
    // columns, or to the own keys when alone).
    void SetValue(double value, const XString& measurementName, const XString& channelName = kEmptyString);
    // Removes the value under a key, keeping the order of the others.
    void RemoveValue(const XString& measurementName, const XString& channelName = kEmptyString);
    // The distinct measurement names of the key list in use (the session's
    // columns when in a session).
    std::set<XString> GetMeasurementNames() const;

    // The (key index, value) list in order, and the key a value index names
    // (null when it names none).
    const std::vector<Value>& GetValues() const { return itsValues; }
    const XMeasurementKey* GetKey(UInt32 keyIndex) const;
    const std::vector<XMeasurementKey>& GetOwnKeys() const { return itsOwnKeys; }

    // Joins a session: every value is re-indexed to the session's column of
    // its key (columns are added as needed) and the own keys are dropped.
    void AttachToSession(XDataMeasurementSession* session);
    // Leaves the session: the session's columns become the own keys.
    void DetachFromSession();
    XDataMeasurementSession* GetSession() const { return itsSession; }

    // Sets the colour of the contrasting-colour table chosen by the tracking
    // ID (when the own keys hold one above 0) or else the ID, alpha 127.
    void SetDefaultColour();

protected:
    // A lone copy: when the source is in a session its own keys become a copy
    // of the session's columns, so the value indices stay valid.
    XMeasurementObject(const XMeasurementObject& source);

    // Reads a class part's version word: XException 1005 unless it is `expected`
    // or derived from it, 1015 when it is newer.
    static void ReadClassPartVersion(XStream& stream, XVersion expected);

private:
    friend class XDataMeasurementSession;

    // Binds a row read or copied by a session: the values already index the
    // session's columns, so only the session is set and the own keys dropped.
    void BindToSession(XDataMeasurementSession* session);
    const std::vector<XMeasurementKey>& GetKeyList() const;
    // The position in the value list of the first value whose key matches, or -1.
    ptrdiff_t FindValue(const XString& measurementName, const XString& channelName) const;
    void SetIndexedValue(UInt32 keyIndex, double value);

    SInt32 itsID = 0;
    XString itsName;
    XARGB32Colour itsColour;
    XDataMeasurementSession* itsSession = nullptr;
    std::vector<XMeasurementKey> itsOwnKeys;
    std::vector<Value> itsValues;
};
