/*
 * Region, polyline and track measurement objects are checked for their defaults, their default
 * colour chosen from the ID or a positive tracking ID, the errors reported when they are built
 * from bad input, and values keyed by name and channel either on the object or through session
 * columns. Attach, detach, clone and stream round trips must keep every value and key, with NaN
 * and negative zero intact. HandObject writes an object stream byte by byte, so older base
 * versions, repeated key indices and foreign, newer or corrupt parts can be fed to the readers.
 * The fixture registers the classes before every test, which the constructing reader depends on.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "XClassRegistry.h"
#include "XDataMeasurementSession.h"
#include "XMemoryStream.h"
#include "XNiceColours.h"
#include "XPolyLineMeasurementObject.h"
#include "XRegionMeasurementObject.h"
#include "XSourceData.h"
#include "XTrackMeasurementObject.h"

using namespace model_test;

namespace {

// A solid cube from the origin, 2 voxels a side by default, so 8 voxels.
X3DRegion Box(SInt32 size = 2) { return X3DRegion(X3DRect(0, 0, 0, size, size, size)); }

X3DRegion Masked() {
    // A 3 x 2 x 1 mask at (1, 1, 1) with three of its six bytes set, so the region is masked
    // rather than a full box.
    XMaskVolume mask(X3DRect(1, 1, 1, 4, 3, 2));
    mask.GetData()[0] = mask.GetData()[4] = mask.GetData()[5] = 1;
    return X3DRegion(mask);
}

X3DPolyLine Line() {
    X3DPolyLine p;
    // AddNode returns the index that AddLine joins; the one segment, from (0,0,0) to (3,4,0), is 5
    // long.
    p.AddLine(p.AddNode({0, 0, 0}), p.AddNode({3, 4, 0}));
    p.SetColour(XARGB32Colour(255, 10, 20, 30));
    return p;
}

X3DTrack Track() {
    X3DTrack t;
    // Two nodes at timepoints 1 and 2 with fractional positions, which a round trip cuts to their
    // whole part.
    t.AddNodeInTimeOrder({0, 0, 0}, 1, {0.5f, 0, 0});
    t.AddNodeInTimeOrder({1, 1, 0}, 2, {1.5f, 1, 0});
    t.SetColour(XARGB32Colour(200, 1, 2, 3));
    return t;
}

// The colour expected for a palette entry is that entry made half transparent, with alpha 127.
XARGB32Colour Contrasting(size_t entry) {
    XARGB32Colour c = XNiceColours::kContrastingColours[entry];
    c.SetAlpha(127);
    return c;
}

class MeasurementObject : public testing::Test {
protected:
    void SetUp() override { RegisterClasses(); }
};

TEST_F(MeasurementObject, DefaultObjectsAreEmptyBlackAndOfTheirKind) {
    XRegionMeasurementObject region;
    XPolyLineMeasurementObject polyLine;
    XTrackMeasurementObject track;
    const XMeasurementObject* objects[] = {&region, &polyLine, &track};
    for (const XMeasurementObject* o : objects) {
        // A default object has ID 0, an empty name, opaque black, no session and no values.
        EXPECT_EQ(o->GetID(), 0);
        EXPECT_EQ(o->GetName(), kEmptyString);
        EXPECT_EQ(o->GetColour(), XARGB32Colour(255, 0, 0, 0));
        EXPECT_EQ(o->GetSession(), nullptr);
        EXPECT_TRUE(o->GetValues().empty());
    }
    EXPECT_EQ(region.GetSourceDataType(), kSourceDataVolume);
    EXPECT_EQ(polyLine.GetSourceDataType(), kSourceDataPolyLine);
    EXPECT_EQ(track.GetSourceDataType(), kSourceDataTrack);
    // Each class carries its own version word, and the track's version must still count as the
    // base measurement object's version.
    EXPECT_EQ(region.GetVersion().GetWord(), 12107u);
    EXPECT_EQ(polyLine.GetVersion().GetWord(), 12108u);
    EXPECT_EQ(track.GetVersion().GetWord(), 12110u);
    EXPECT_TRUE(track.GetVersion().IsA(XMeasurementObject::kVersion));
}

TEST_F(MeasurementObject, DefaultColourComesFromTheIDOrTrackingID) {
    // IDs 1 and 19 share a colour while 2 differs; the tests' cases fit an entry of the ID modulo
    // 18, with 19, 20 and 40 giving entries 1, 2 and 4.
    XRegionMeasurementObject one(1, "a", Box()), nineteen(19, "b", Box()), two(2, "c", Box());
    EXPECT_EQ(one.GetColour(), Contrasting(1));
    EXPECT_EQ(nineteen.GetColour(), one.GetColour());
    EXPECT_NE(two.GetColour(), one.GetColour());
    EXPECT_EQ(one.GetColour().GetAlpha(), 127);

    // A tracking ID above 0 wins over the ID, truncated.
    two.SetValue(20.9, "Tracking ID");
    // The colour is only recomputed when SetDefaultColour is called; 20.9 is cut to 20, which
    // gives entry 2.
    two.SetDefaultColour();
    EXPECT_EQ(two.GetColour(), Contrasting(2));
    two.SetValue(40.0, "Tracking ID");
    two.SetDefaultColour();
    EXPECT_EQ(two.GetColour(), Contrasting(4));
    // Zero, negative and missing tracking IDs fall back to the ID.
    for (double id : {0.0, -3.0, double(NAN)}) {
        XRegionMeasurementObject o(5, "d", Box());
        o.SetValue(id, "Tracking ID");
        o.SetDefaultColour();
        EXPECT_EQ(o.GetColour(), Contrasting(5)) << id;
    }
}

TEST_F(MeasurementObject, BrokenConstructionIsReportedAndGoesOn) {
    // A region of zero depth is empty. The InternalErrors object collects every report raised
    // while it exists.
    const X3DRegion flat(X3DRect(0, 0, 0, 4, 4, 0));
    InternalErrors errors;
    XRegionMeasurementObject region(0, "r", flat);
    XPolyLineMeasurementObject polyLine(3, "p", X3DPolyLine());
    XTrackMeasurementObject track(-4, "t", X3DTrack());
    // Reports come in construction order: the base class checks the ID before each subclass checks
    // its geometry, so the track reports its ID of -4 and then its empty track.
    EXPECT_EQ(errors.Get(), (std::vector<InternalErrors::Report>{{"id > 0", "XMeasurementObject", 60},
                                                                 {"!region.IsEmpty()", "XRegionMeasurementObject", 59},
                                                                 {"!polyLine.IsEmpty()", "XPolyLineMeasurementObject", 59},
                                                                 {"id > 0", "XMeasurementObject", 60},
                                                                 {"!itsTrack.IsEmpty()", "XTrackMeasurementObject", 49}}));
    // The objects are still built: the name is kept, ID 0 picks palette entry 0, and the track
    // takes its empty geometry's black.
    EXPECT_EQ(region.GetName(), "r");
    EXPECT_EQ(region.GetColour(), Contrasting(0));
    EXPECT_EQ(track.GetColour(), XARGB32Colour(255, 0, 0, 0));  // the empty track's colour
    EXPECT_EQ(track.GetID(), -4);
}

TEST_F(MeasurementObject, LineObjectsShareTheirGeometryColour) {
    XPolyLineMeasurementObject polyLine(1, "p", Line());
    XTrackMeasurementObject track(2, "t", Track());
    // Line objects take their colour from their geometry rather than from the ID palette.
    EXPECT_EQ(polyLine.GetColour(), XARGB32Colour(255, 10, 20, 30));
    EXPECT_EQ(track.GetColour(), XARGB32Colour(200, 1, 2, 3));
    const XARGB32Colour red(127, 255, 0, 0);
    XLineMeasurementObject* lines[] = {&polyLine, &track};
    for (XLineMeasurementObject* line : lines) {
        // Setting the object's colour also sets the geometry's, since the two share one colour.
        line->SetColour(red);
        EXPECT_EQ(line->GetColour(), red);
        EXPECT_EQ(line->GetPolyLine().GetColour(), red);
    }
    // A track object's polyline is its track itself, not a copy.
    EXPECT_EQ(&track.GetPolyLine(), &track.GetTrack());
    EXPECT_EQ(polyLine.GetPolyLine().GetNodeCount(), 2u);
    // In the stream, the polyline object takes 4 more bytes than its polyline alone.
    EXPECT_EQ(polyLine.GetStreamUsage(), polyLine.GetPolyLine().GetStreamUsage() + 4);
}

TEST_F(MeasurementObject, ValuesByKeyOnALoneObject) {
    XRegionMeasurementObject o(1, "r", Box());
    // A key that was never set reads as NaN.
    EXPECT_TRUE(std::isnan(o.GetValue("Mean", "Ch1")));
    o.SetValue(1.5, "Mean", "Ch1");
    EXPECT_EQ(o.GetOwnKeys().size(), 1u);
    // A key is the pair of name and channel, so Mean on Ch2 is a second key.
    o.SetValue(2.5, "Mean", "Ch2");  // another channel is another key
    o.SetValue(8, "Voxel Count");
    o.SetValue(3.5, "Mean", "Ch1");  // overwrites
    EXPECT_EQ(o.GetOwnKeys().size(), 3u);
    EXPECT_EQ(o.GetValues().size(), 3u);
    EXPECT_EQ(o.GetValue("Mean", "Ch1"), 3.5);
    EXPECT_EQ(o.GetValue("Mean", "Ch2"), 2.5);
    EXPECT_EQ(o.GetValue("Voxel Count"), 8);
    // Voxel Count exists only without a channel, so asking for it on Ch1 gives NaN.
    EXPECT_TRUE(std::isnan(o.GetValue("Voxel Count", "Ch1")));
    // Names are gathered as a set, so Mean appears once across its channels.
    EXPECT_EQ(o.GetMeasurementNames(), (std::set<XString>{"Mean", "Voxel Count"}));

    // Removing a key that was never set does nothing.
    o.RemoveValue("Mean", "Ch1");
    o.RemoveValue("Absent");
    EXPECT_TRUE(std::isnan(o.GetValue("Mean", "Ch1")));
    ASSERT_EQ(o.GetValues().size(), 2u);
    // Removing a value keeps the remaining ones in their order.
    EXPECT_EQ(o.GetValues()[0].itsValue, 2.5);  // order of the rest kept
    EXPECT_EQ(o.GetValues()[1].itsValue, 8);
    // The key stays; setting it again reuses it.
    o.SetValue(4, "Mean", "Ch1");
    EXPECT_EQ(o.GetOwnKeys().size(), 3u);
    EXPECT_EQ(o.GetValue("Mean", "Ch1"), 4);
}

TEST_F(MeasurementObject, AttachReusesColumnsAndDetachKeepsMeaning) {
    XDataMeasurementSession session("s");
    // Columns already in the session are reused when the object attaches; only Sum is new.
    session.FindOrAddColumn("Voxel Count", "");
    session.FindOrAddColumn("Mean", "Ch1");

    XRegionMeasurementObject o(1, "r", Box());
    o.SetValue(2, "Mean", "Ch1");
    o.SetValue(9, "Sum", "Ch1");
    o.SetValue(5, "Voxel Count");
    // Attaching moves the object's keys into session columns: Voxel Count and Mean keep columns 0
    // and 1, Sum becomes column 2, and the Mean value now points at index 1.
    o.AttachToSession(&session);
    EXPECT_EQ(o.GetSession(), &session);
    EXPECT_TRUE(o.GetOwnKeys().empty());
    EXPECT_EQ(session.GetColumns(), (std::vector<XMeasurementKey>{{"Voxel Count", ""}, {"Mean", "Ch1"}, {"Sum", "Ch1"}}));
    EXPECT_EQ(o.GetValue("Mean", "Ch1"), 2);
    EXPECT_EQ(o.GetValue("Sum", "Ch1"), 9);
    EXPECT_EQ(o.GetValue("Voxel Count"), 5);
    EXPECT_EQ(o.GetValues()[0].itsKeyIndex, 1u);

    // In a session a new key becomes a column.
    o.SetValue(7, "Max", "Ch1");
    EXPECT_EQ(session.GetColumnCount(), 4u);
    EXPECT_TRUE(o.GetOwnKeys().empty());
    EXPECT_EQ(o.GetMeasurementNames(), (std::set<XString>{"Voxel Count", "Mean", "Sum", "Max"}));

    // Detaching copies every session column as an own key, so value indices stay valid and the
    // values still read back.
    o.DetachFromSession();
    EXPECT_EQ(o.GetSession(), nullptr);
    EXPECT_EQ(o.GetOwnKeys(), session.GetColumns());
    EXPECT_EQ(o.GetValue("Max", "Ch1"), 7);
    EXPECT_EQ(o.GetValue("Voxel Count"), 5);
}

TEST_F(MeasurementObject, MisusedAttachAndDetachAreReportedWithoutHarm) {
    XDataMeasurementSession one("one"), two("two");
    XRegionMeasurementObject o(1, "r", Box());
    o.SetValue(3, "Mean", "Ch1");
    InternalErrors errors;

    // Detaching when not attached and attaching to null are each reported and change nothing.
    o.DetachFromSession();
    o.AttachToSession(nullptr);
    EXPECT_EQ(o.GetSession(), nullptr);
    EXPECT_EQ(o.GetValue("Mean", "Ch1"), 3);

    two.FindOrAddColumn("Other", "");
    o.AttachToSession(&one);
    // The attach is reported but still moves the object to the second session, where Mean on Ch1
    // becomes column 1 after Other.
    o.AttachToSession(&two);  // reported; the values keep their keys in the new session
    EXPECT_EQ(o.GetSession(), &two);
    EXPECT_EQ(o.GetValue("Mean", "Ch1"), 3);
    EXPECT_EQ(two.GetColumns()[1], XMeasurementKey("Mean", "Ch1"));
    // Reports appear in call order: detach, null attach, then attach while already in a session.
    EXPECT_EQ(errors.Get(), (std::vector<InternalErrors::Report>{{"itsSession", "XMeasurementObject", 362},
                                                                 {"session", "XMeasurementObject", 335},
                                                                 {"itsSession == 0", "XMeasurementObject", 334}}));
}

TEST_F(MeasurementObject, ClonesStandAloneWithTheSameContent) {
    XDataMeasurementSession session("s");
    session.FindOrAddColumn("Unused", "");
    XTrackMeasurementObject original(4, "t", Track());
    original.SetValue(1.25, "TrackVelocity");
    original.SetValue(6, "Tracking ID");
    session.AddRow(original);
    const XMeasurementObject* row = session.GetRow(0);

    // Cloning a session row gives an object of the same class, outside any session, whose own keys
    // are the session's columns.
    std::unique_ptr<XMeasurementObject> clone = row->CloneObject();
    ASSERT_TRUE(clone);
    auto* track = dynamic_cast<XTrackMeasurementObject*>(clone.get());
    ASSERT_TRUE(track);
    EXPECT_EQ(clone->GetSession(), nullptr);
    EXPECT_EQ(clone->GetOwnKeys(), session.GetColumns());
    EXPECT_EQ(clone->GetValue("TrackVelocity"), 1.25);
    EXPECT_EQ(clone->GetValue("Tracking ID"), 6);
    EXPECT_EQ(clone->GetID(), 4);
    EXPECT_EQ(clone->GetName(), "t");
    EXPECT_EQ(clone->GetColour(), original.GetColour());
    EXPECT_EQ(track->GetTrack(), original.GetTrack());
    // Changing the clone leaves the row alone.
    clone->SetValue(2, "TrackVelocity");
    EXPECT_EQ(row->GetValue("TrackVelocity"), 1.25);
    EXPECT_EQ(session.GetColumnCount(), 3u);
}

// Round trip through the class registry, as a library stores objects.
std::unique_ptr<XMeasurementObject> RoundTrip(const XMeasurementObject& o, bool constructing = false) {
    XMemoryStream out;
    out.WriteObject(o);
    XMemoryStream in(out.GetBuffer());
    std::unique_ptr<XStorable> read;
    if (constructing) {
        const XVersion version = in.ReadVersion();
        read = XClassRegistry::Get().ConstructObject(in, version, 0);
    } else {
        read = in.ReadObject();
    }
    EXPECT_EQ(in.GetRemaining(), 0u);
    auto* object = dynamic_cast<XMeasurementObject*>(read.get());
    if (object) read.release();
    return std::unique_ptr<XMeasurementObject>(object);
}

// Values must match key by key, with NaN equal to NaN and the sign bit checked, so negative zero
// must survive.
void ExpectSameBase(const XMeasurementObject& a, const XMeasurementObject& b) {
    EXPECT_EQ(a.GetVersion(), b.GetVersion());
    EXPECT_EQ(a.GetID(), b.GetID());
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetColour(), b.GetColour());
    EXPECT_EQ(a.GetOwnKeys(), b.GetOwnKeys());
    ASSERT_EQ(a.GetValues().size(), b.GetValues().size());
    for (size_t i = 0; i < a.GetValues().size(); ++i) {
        const auto &va = a.GetValues()[i], &vb = b.GetValues()[i];
        EXPECT_EQ(va.itsKeyIndex, vb.itsKeyIndex);
        EXPECT_TRUE(va.itsValue == vb.itsValue || (std::isnan(va.itsValue) && std::isnan(vb.itsValue)));
        EXPECT_EQ(std::signbit(va.itsValue), std::signbit(vb.itsValue));
    }
}

TEST_F(MeasurementObject, EveryClassRoundTripsThroughBothReaders) {
    // Edge values: a name and key with non-ASCII bytes, negative zero, NaN and the largest 32-bit
    // ID.
    XRegionMeasurementObject region(3, "Region \xB5", Masked());
    region.SetValue(1.0 / 3.0, "Mean", "Ch1");
    region.SetValue(-0.0, "Volume (\xB5m\xB3)");
    region.SetColour(XARGB32Colour(1, 2, 3, 4));
    XPolyLineMeasurementObject polyLine(7, "Line", Line());
    polyLine.SetValue(5, "Total Length");
    XTrackMeasurementObject track(0x7FFFFFFF, "Track", Track());
    track.SetValue(NAN, "TrackVelocity");

    for (bool constructing : {false, true}) {
        SCOPED_TRACE(constructing ? "constructing reader" : "reader");
        auto r = RoundTrip(region, constructing);
        ASSERT_TRUE(r);
        ExpectSameBase(*r, region);
        EXPECT_EQ(dynamic_cast<XRegionMeasurementObject&>(*r).GetRegion(), region.GetRegion());

        auto p = RoundTrip(polyLine, constructing);
        ASSERT_TRUE(p);
        ExpectSameBase(*p, polyLine);
        EXPECT_EQ(dynamic_cast<XPolyLineMeasurementObject&>(*p).GetPolyLine(), polyLine.GetPolyLine());

        auto t = RoundTrip(track, constructing);
        ASSERT_TRUE(t);
        ExpectSameBase(*t, track);
        EXPECT_TRUE(std::isnan(t->GetValue("TrackVelocity")));
        // Positions keep only their whole part.
        const X3DTrack& back = dynamic_cast<XTrackMeasurementObject&>(*t).GetTrack();
        // The polyline part must match exactly while the positions lose their fractions.
        EXPECT_EQ(static_cast<const X3DPolyLine&>(back), track.GetPolyLine());
        EXPECT_EQ(back.GetTimepoints(), track.GetTrack().GetTimepoints());
        EXPECT_EQ(back.GetPositions(), (std::vector<X3DPointF>{{0, 0, 0}, {1, 1, 0}}));
    }
}

// An object stream by hand: outer word, base part of the given version,
// values as (index, value) pairs, the colour unless version 0, then the
// class part.
struct HandObject {
    // The defaults describe a valid region object with ID 5 and a colour of alpha 0x80; each test
    // changes just the parts it needs.
    XVersion outer = XRegionMeasurementObject::kVersion;
    XVersion base = XMeasurementObject::kVersion;
    XVersion classPart = XRegionMeasurementObject::kVersion;
    UInt32 id = 5;
    std::vector<XMeasurementKey> keys;
    std::vector<std::pair<UInt32, double>> values;
    UInt32 colour = 0x80112233;

    // Bytes follow this order: outer version, base version, ID, name, key count and keys, value
    // count and (index, value) pairs, colour, class version, then a Box region.
    std::vector<UInt8> Bytes() const {
        XMemoryStream s;
        s.WriteVersion(outer);
        s.WriteVersion(base);
        s.Write32(id);
        s.WriteString("hand");
        s.Write32(UInt32(keys.size()));
        for (const auto& k : keys) s.WriteString(k.first), s.WriteString(k.second);
        s.Write32(UInt32(values.size()));
        for (const auto& v : values) s.Write32(v.first), s.WriteFloat64S(v.second);
        // Only base versions from 1 on hold the colour, so version-0 data has none to read.
        if (base.GetVersion() >= 1) s.WriteARGB32(colour);
        s.WriteVersion(classPart);
        Box().WriteStream2(s, 0);
        return s.TakeBuffer();
    }
};

std::unique_ptr<XMeasurementObject> ReadHand(const HandObject& hand) {
    XMemoryStream in(hand.Bytes());
    return in.ReadObjectAs<XMeasurementObject>();
}

// Base data of version 0 has no colour, so ID 19 must get its default colour, palette entry 1.
TEST_F(MeasurementObject, VersionZeroDataGetsTheDefaultColour) {
    HandObject hand;
    hand.base = XVersion(12106, 0);
    hand.id = 19;
    auto o = ReadHand(hand);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->GetColour(), Contrasting(1));

    hand.keys = {{"Mean", "Ch1"}, {"Tracking ID", ""}};
    // A tracking ID of 3 among the values wins over ID 19 and gives entry 3.
    hand.values = {{0, 4.0}, {1, 3.0}};
    o = ReadHand(hand);
    EXPECT_EQ(o->GetColour(), Contrasting(3));
    EXPECT_EQ(o->GetValue("Mean", "Ch1"), 4.0);

    // A version-0 polyline object: the polyline takes the object's colour too.
    XMemoryStream s;
    XPolyLineMeasurementObject(2, "p", Line()).WriteStream(s, 0);
    std::vector<UInt8> bytes = s.TakeBuffer();
    // Drop the colour word and mark the base part version 0.
    const size_t colourAt = 4 + 4 + 4 + 4 + 1 + 4 + 4;
    bytes.erase(bytes.begin() + colourAt, bytes.begin() + colourAt + 4);
    // Changing this byte of the base word is what marks it version 0, as HandObject omits the
    // colour for that version.
    bytes[4 + 2] = 0;
    XMemoryStream in(bytes);
    auto p = in.ReadObjectAs<XPolyLineMeasurementObject>();
    ASSERT_TRUE(p);
    // The object's default colour must also reach the polyline's, since the two share one colour.
    EXPECT_EQ(p->GetColour(), Contrasting(2));
    EXPECT_EQ(p->GetPolyLine().GetColour(), Contrasting(2));
}

TEST_F(MeasurementObject, RepeatedKeyIndexKeepsTheFirstValue) {
    HandObject hand;
    hand.keys = {{"Mean", ""}, {"Max", ""}};
    // Indices 1 and 0 each come twice, and the first value read for each is kept: Max 10 and Mean
    // 1, leaving two values.
    hand.values = {{1, 10.0}, {0, 1.0}, {1, 20.0}, {0, 2.0}};
    auto o = ReadHand(hand);
    ASSERT_TRUE(o);
    ASSERT_EQ(o->GetValues().size(), 2u);
    EXPECT_EQ(o->GetValue("Max"), 10.0);
    EXPECT_EQ(o->GetValue("Mean"), 1.0);
    // The colour word comes through as written, alpha 0x80 included.
    EXPECT_EQ(o->GetColour().GetARGB32(), 0x80112233u);
}

TEST_F(MeasurementObject, ForeignOrNewerPartsAreRefused) {
    struct Case {
        const char* what;
        HandObject hand;
        SInt32 error;
    };
    // Each case changes one version word of a valid stream.
    HandObject wrongBase, newerBase, wrongPart, newerPart, hugeCount;
    wrongBase.base = XVersion(12109, 1);
    newerBase.base = XVersion(12106, 2);
    wrongPart.classPart = XPolyLineMeasurementObject::kVersion;
    newerPart.classPart = XVersion(12107, 1);
    const Case cases[] = {
        {"base part of another class", wrongBase, kErrWrongClass},
        {"newer base part", newerBase, kErrVersionTooNew},
        {"class part of another class", wrongPart, kErrWrongClass},
        {"newer class part", newerPart, kErrVersionTooNew},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both the plain reader and the registry's constructing path must fail with the same
        // error.
        EXPECT_EQ(ErrorOf([&] { ReadHand(c.hand); }), c.error);
        EXPECT_EQ(ErrorOf([&] {
                      XMemoryStream in(c.hand.Bytes());
                      const XVersion v = in.ReadVersion();
                      XClassRegistry::Get().ConstructObject(in, v, 0);
                  }),
                  c.error);
    }
    // A key count larger than the stream is refused before anything is made.
    std::vector<UInt8> bytes = HandObject().Bytes();
    // The key count sits at offset 20, after the outer word, base word, ID and the name "hand"
    // with its length; setting one of its bytes to 0x40 claims far more keys than the stream
    // holds.
    const size_t keyCountAt = 4 + 4 + 4 + 4 + 4;
    bytes[keyCountAt + 3] = 0x40;
    XMemoryStream in(bytes);
    EXPECT_EQ(ErrorOf([&] { in.ReadObject(); }), kErrStreamCorrupt);
}

}  // namespace
