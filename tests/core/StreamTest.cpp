/*
 * These tests cover the binary streams. XMemoryStream and XFileStream write and read primitives in
 * little-endian order, and any read that runs past the end or claims more data than remains throws
 * kErrStreamCorrupt. XClassRegistry rebuilds stored objects from the class number in their version
 * header. The registry tests first call RegisterTestThings, which registers TestThing with a
 * reader and records TestThingChild as derived from it. Each stored TestThing carries an outer
 * header and an inner version, and a reader checks both before trusting the payload.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "ErrorOf.h"
#include "XClassRegistry.h"
#include "XException.h"
#include "XFileStream.h"
#include "XMemoryStream.h"
#include "XStorable.h"

namespace {

TEST(Stream, PrimitivesRoundTripLittleEndian) {
    XMemoryStream out;
    out.Write8(0xAB);
    out.Write32(0x01020304);
    out.Write64S(-5);
    out.WriteFloat64S(-0.0);
    out.WriteFloat64S(std::numeric_limits<double>::quiet_NaN());
    out.WriteFloat64S(1.0 / 3.0);
    out.WriteString(XString("Velocity (\xB5m/sec)"));
    out.WriteString(XString());
    out.WriteARGB32(0x7F102030);
    out.WriteVersion(XVersion(12106, 1));
    const UInt8 raw[3] = {1, 2, 3};
    out.WriteBuffer8(raw, 3);

    const auto& bytes = out.GetBuffer();
    // 0x01020304 is written after one byte, so bytes[1] holds its low byte 0x04 and bytes[4] its
    // high byte 0x01.
    EXPECT_EQ(bytes[1], 0x04);  // little-endian
    EXPECT_EQ(bytes[4], 0x01);

    XMemoryStream in(bytes.data(), bytes.size());
    EXPECT_EQ(in.Read8(), 0xAB);
    EXPECT_EQ(in.Read32(), 0x01020304u);
    EXPECT_EQ(in.Read64S(), -5);
    // -0.0 compares equal to 0.0, so its sign is checked with signbit. NaN never compares equal,
    // so isnan is used.
    double negZero = in.ReadFloat64S();
    EXPECT_TRUE(std::signbit(negZero));
    EXPECT_TRUE(std::isnan(in.ReadFloat64S()));
    EXPECT_EQ(in.ReadFloat64S(), 1.0 / 3.0);
    EXPECT_EQ(in.ReadString(), XString("Velocity (\xB5m/sec)"));
    EXPECT_EQ(in.ReadString(), kEmptyString);
    EXPECT_EQ(in.ReadARGB32(), 0x7F102030u);
    // For XVersion(12106, 1), 12106 is 0x2F4A and fills the low 16 bits, while 1 fills the high
    // 16, giving the word 0x00012F4A.
    EXPECT_EQ(in.ReadVersion().GetWord(), 0x00012F4Au);
    UInt8 back[3];
    in.ReadBuffer8(back, 3);
    EXPECT_EQ(back[2], 3);
    EXPECT_EQ(in.GetRemaining(), 0u);
}

TEST(Stream, TruncatedOrOversizedDataThrowsBeforeAllocating) {
    XMemoryStream out;
    out.Write32(0xFFFFFFF0);  // a string length far beyond what remains
    out.Write8(1);
    const auto bytes = out.GetBuffer();

    struct Case {
        const char* what;
        std::function<void(XStream&)> read;
    } cases[] = {
        {"huge string length", [](XStream& s) { s.ReadString(); }},
        {"huge count", [](XStream& s) { s.ReadCount(8); }},
        {"64-bit past end", [](XStream& s) { s.Read32(); s.Read64S(); }},
        {"double past end", [](XStream& s) { s.Read32(); s.ReadFloat64S(); }},
    };
    for (const auto& c : cases) {
        XMemoryStream in(bytes.data(), bytes.size());
        // Each case reads its own stream over the same five bytes. The 64-bit and double cases
        // read four bytes, then need eight with one left. ReadCount(8) treats 0xFFFFFFF0 as a
        // count of 8-byte items.
        EXPECT_EQ(ErrorOf([&] { c.read(in); }), kErrStreamCorrupt) << c.what;
    }
    XMemoryStream empty;
    EXPECT_EQ(ErrorOf([&] { empty.Read8(); }), kErrStreamCorrupt);
}

TEST(Stream, FileStreamRoundTripAndMissingFile) {
    auto path = std::filesystem::temp_directory_path() / "lm-stream-test.bin";
    {
        XFileStream out(path, XFileStream::Mode::kWrite);
        out.WriteString(XString("abc"));
        out.Write64S(42);
        // The stream is closed before the same path is opened for reading.
        out.Close();
    }
    XFileStream in(path, XFileStream::Mode::kRead);
    EXPECT_EQ(in.ReadString(), XString("abc"));
    EXPECT_EQ(in.Read64S(), 42);
    // Reading past the end of a file fails with the same error as a memory stream.
    EXPECT_EQ(ErrorOf([&] { in.Read8(); }), kErrStreamCorrupt);
    std::filesystem::remove(path);
    EXPECT_EQ(ErrorOf([&] { XFileStream missing("/nonexistent/x", XFileStream::Mode::kRead); }), kErrFile);
}

// A small stored class for the registry tests.
class TestThing : public XStorable {
public:
    static constexpr XVersion kVersion{40001, 2};
    XVersion GetVersion() const override { return kVersion; }
    void WriteStream2(XStream& s, UInt32) const override {
        s.WriteVersion(kVersion);
        s.Write32(itsValue);
    }
    void ReadStream2(XStream& s, UInt32) override {
        // ReadCheckedClassVersion reads the inner version that WriteStream2 wrote. Another class
        // fails with kErrWrongClass, and a version above 2 fails with kErrVersionTooNew, as the
        // cases below show.
        ReadCheckedClassVersion(s, kVersion, 2);
        itsValue = s.Read32();
    }
    UInt32 itsValue = 0;
};

class TestThingChild : public TestThing {
public:
    static constexpr XVersion kVersion{40002, 0};
    XVersion GetVersion() const override { return kVersion; }
};

void RegisterTestThings() {
    auto reader = [](XStream& s, XVersion v, UInt32 o) -> std::unique_ptr<XStorable> {
        auto thing = std::make_unique<TestThing>();
        // The reader calls ReadStream2 only when PreReadStream returns true.
        if (thing->PreReadStream(s, v, o)) thing->ReadStream2(s, o);
        return thing;
    };
    // TestThing is registered under class 40001 with base XVersion(48, 0), so anything that IsA
    // 40001 also IsA 48.
    XClassRegistry::Get().RegisterClassA(TestThing::kVersion, XVersion(48, 0), nullptr, reader, nullptr,
                                         XString("TestThing"));
    // This records only that 40002 derives from 40001, with no reader for the child.
    XClassRegistry::Get().RegisterInheritance(TestThingChild::kVersion, TestThing::kVersion);
}

TEST(ClassRegistry, BuildsRegisteredClassesByNumber) {
    RegisterTestThings();
    TestThing thing;
    thing.itsValue = 77;
    XMemoryStream out;
    out.WriteObject(thing);
    // The written bytes are read through a new stream built over the buffer.
    out.Rewind();
    XMemoryStream in(out.GetBuffer());
    auto back = in.ReadObjectAs<TestThing>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->itsValue, 77u);
    EXPECT_TRUE(XVersion(40002, 0).IsA(XVersion(40001, 0)));
    EXPECT_TRUE(XVersion(40002, 0).IsA(XVersion(48, 0)));
    // IsA holds from derived to base only.
    EXPECT_FALSE(XVersion(40001, 0).IsA(XVersion(40002, 0)));
}

TEST(ClassRegistry, WrongClassNewerVersionAndUnknownClass) {
    RegisterTestThings();
    struct Case {
        const char* what;
        UInt32 header;
        UInt32 inner;
        SInt32 error;
    } cases[] = {
        {"inner part names another class", XVersion(40001, 2).GetWord(), XVersion(40003, 0).GetWord(), kErrWrongClass},
        {"inner version newer", XVersion(40001, 2).GetWord(), XVersion(40001, 3).GetWord(), kErrVersionTooNew},
        {"unregistered class", XVersion(40999, 0).GetWord(), 0, kErrWrongClass},
    };
    for (const auto& c : cases) {
        XMemoryStream out;
        out.Write32(c.header);
        out.Write32(c.inner);
        // The layout is the header word, then the inner version word, then a 32-bit payload of 5.
        out.Write32(5);
        XMemoryStream in(out.GetBuffer());
        EXPECT_EQ(ErrorOf([&] { in.ReadObject(); }), c.error) << c.what;
    }
}

}  // namespace
