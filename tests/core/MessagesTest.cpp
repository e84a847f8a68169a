/*
 * These tests cover several core services. Speakers deliver XMessage objects to their subscribed
 * listeners, either at once or through the app message centre's queue, and internal-error reports
 * go to a watching observer. XException builds texts from error numbers, user preferences survive
 * a reopen, and XString converts between its single-byte Windows-1252 text and UTF-8. The message
 * centre and the preferences store are shared across tests, so each test that queues messages also
 * delivers or drops them before it ends.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "CorvaneInternalError.h"
#include "XAppMessageCentre.h"
#include "XException.h"
#include "XListener.h"
#include "XSpeaker.h"
#include "XTextCodec.h"
#include "XUserPrefsSaver.h"

namespace {

class Recorder : public XListener {
public:
    // Each message raises the count and records its speaker, so a test can tell how many messages
    // arrived and which speaker came last.
    void HandleMessage(const XMessage& m) override { itsCount++, itsLast = m.GetSpeaker(); }
    int itsCount = 0;
    XSpeaker* itsLast = nullptr;
};

TEST(Messages, ReachSubscribedListenersOnly) {
    XSpeaker a, b;
    Recorder onA, onBoth, none;
    onA.Subscribe(a);
    onBoth.Subscribe(a);
    onBoth.Subscribe(b);
    onBoth.Subscribe(b);  // twice is once
    a.SpeakMessage(XMessage(&a));
    b.SpeakMessage(XMessage(&b));
    EXPECT_EQ(onA.itsCount, 1);
    // onBoth got one message from a and one from b. The second subscription to b did not double
    // delivery.
    EXPECT_EQ(onBoth.itsCount, 2);
    EXPECT_EQ(onBoth.itsLast, &b);
    EXPECT_EQ(none.itsCount, 0);
    onA.Unsubscribe(a);
    a.SpeakMessage(XMessage(&a));
    EXPECT_EQ(onA.itsCount, 1);
}

TEST(Messages, QueuedMessagesWaitForTheQueueAndListenersMayLeaveEarly) {
    XSpeaker s;
    Recorder r;
    r.Subscribe(s);
    // A kQueued message waits in the app message centre until DeliverQueued runs, so nothing has
    // arrived yet.
    s.SpeakMessage(XMessage(&s), XWhen::kQueued);
    EXPECT_EQ(r.itsCount, 0);
    XAppMessageCentre::GetAppMessageCentre().DeliverQueued();
    EXPECT_EQ(r.itsCount, 1);
    {
        Recorder gone;
        // gone subscribes and is destroyed at the end of this block. The listener count falling
        // back to 1 shows that destroying a listener unsubscribes it.
        gone.Subscribe(s);
    }
    EXPECT_EQ(s.GetListenerCount(), 1u);
}

TEST(Messages, ADestroyedSpeakersQueuedMessagesAreDropped) {
    XAppMessageCentre& centre = XAppMessageCentre::GetAppMessageCentre();
    XSpeaker stays;
    Recorder onStays;
    onStays.Subscribe(stays);
    {
        XSpeaker gone;
        Recorder onGone;
        onGone.Subscribe(gone);
        gone.SpeakMessage(XMessage(&gone), XWhen::kQueued);
        // Three messages are queued. gone speaks one naming itself, stays speaks one naming gone,
        // and stays speaks one naming itself.
        stays.SpeakMessage(XMessage(&gone), XWhen::kQueued);  // names the speaker that goes
        stays.SpeakMessage(XMessage(&stays), XWhen::kQueued);
        EXPECT_EQ(centre.GetQueuedCount(), 3u);
    }
    // Destroying gone dropped both messages that name it, including the one that stays spoke.
    EXPECT_EQ(centre.GetQueuedCount(), 1u);
    centre.DeliverQueued();
    EXPECT_EQ(onStays.itsCount, 1);
    EXPECT_EQ(onStays.itsLast, &stays);
}

// A listener that fails on every message.
class Failing : public XListener {
public:
    // The listener throws on every message, so each delivery to it fails.
    void HandleMessage(const XMessage&) override { throw XException(1001); }
};

TEST(Messages, SpeakingToEachListenerReportsAFailureAndGoesOn) {
    XSpeaker s;
    Failing failing;
    Recorder after;
    failing.Subscribe(s);
    after.Subscribe(s);
    int reports = 0;
    // The lambda counts each internal-error report it is handed.
    XInternalErrorWatch watch([&](const XInternalErrorReport&) { ++reports; });
    // SpeakMessageToEach reports the failing listener once and still reaches after, which
    // subscribed behind it.
    EXPECT_NO_THROW(s.SpeakMessageToEach(XMessage(&s)));
    EXPECT_EQ(after.itsCount, 1);
    EXPECT_EQ(reports, 1);
    // Speaking as such still passes a listener's failure on.
    EXPECT_THROW(s.SpeakMessage(XMessage(&s)), XException);
}

TEST(InternalError, ReportsToObserverAndGoesOn) {
    std::vector<std::string> seen;
    XInternalErrorWatch watch([&](const XInternalErrorReport& r) { seen.push_back(r.expression); });
    int index = -1;
    // The condition is false, so a report is made whose expression is the condition's source text,
    // and the call returns without throwing. The true condition on the next line reports nothing.
    XAssertAt(index >= 0, "WMeasurementsTable", 12);
    XAssertAt(index < 0, "WMeasurementsTable", 13);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "index >= 0");
}

TEST(Exception, TextsOfHostNumbersAndDetail) {
    // A known number gives its text, a detail is appended after a colon, and the unknown number
    // 99999 falls back to "error 99999".
    EXPECT_EQ(XException(kErrWrongSampleClass).GetText(), XString("the sample is not of the expected class"));
    EXPECT_EQ(XException(kErrFile, "/x/y.tif").GetText(), XString("the file could not be read or written: /x/y.tif"));
    EXPECT_EQ(XException(99999).GetText(), XString("error 99999"));
}

TEST(Preferences, SurviveReopenWithAwkwardKeys) {
    {
        // The writes happen inside a block, so the first saver is gone before the second one
        // reads. The values must come back from storage.
        XUserPrefsSaver prefs;
        prefs.Write8("Measurements", "Show IDs", 1);
        prefs.Write32("Session Arithmetic Dialog", "LastArithmeticOperation", 3);
        // The section and key hold ']', '=' and a line break, and the test expects all of them
        // back unchanged.
        prefs.WriteString("Odd]Section", "key=with\nbreak", XString("value \xB5 = ]"));
        prefs.WriteDouble("Measurements", "Opacity", 0.25);
    }
    XUserPrefsSaver prefs;
    EXPECT_EQ(prefs.Read8Defaulted("Measurements", "Show IDs", 0), 1);
    EXPECT_EQ(prefs.Read32("Session Arithmetic Dialog", "LastArithmeticOperation", 0), 3u);
    EXPECT_EQ(prefs.ReadString("Odd]Section", "key=with\nbreak", ""), XString("value \xB5 = ]"));
    EXPECT_EQ(prefs.ReadDouble("Measurements", "Opacity", 1.0), 0.25);
    EXPECT_FALSE(prefs.EntryExists("Measurements", "absent"));
    // An absent entry gives back the default passed in.
    EXPECT_EQ(prefs.Read32("Measurements", "absent", 9), 9u);
    UInt8 v = 5;
    // Read8 reports absence by returning false and leaves v at its earlier value of 5.
    EXPECT_FALSE(prefs.Read8("Measurements", "absent", v));
    EXPECT_EQ(v, 5);
}

TEST(XStringFormat, NumbersAndEncoding) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{12.5, "12.5"}, {12.0, "12.0"}, {0.0, "0.0"}, {1.0 / 3.0, "0.333333"}, {123456789.0, "1.23457e+08"},
                 {-2.0, "-2.0"}};
    // The table shows the format. A whole number keeps ".0", 1/3 gives six significant digits, and
    // 123456789 switches to exponent form.
    for (const auto& c : cases) EXPECT_EQ(XString(c.value, 1, 1), XString(c.text)) << c.value;
    // Each of the two high bytes becomes a two-byte UTF-8 sequence, while 'm' stays one byte.
    EXPECT_EQ(XString("\xB5m\xB2").ToUTF8(), "\xC2\xB5m\xC2\xB2");
    // FromUTF8 turns two-byte and three-byte sequences alike into one byte each.
    EXPECT_EQ(XString::FromUTF8("\xC2\xB5m\xC2\xB3\xE2\x82\xAC"), XString("\xB5m\xB3\x80"));
}

TEST(XStringEncoding, EveryByteSurvivesTheTripThroughUTF8) {
    std::string all;
    // The string holds every byte value except zero, once each.
    for (int byte = 1; byte < 256; ++byte) all += char(byte);
    const XString bytes(all);
    const std::string utf8 = bytes.ToUTF8();
    EXPECT_EQ(XString::FromUTF8(utf8), bytes);
    std::vector<char32_t> unheld;
    // Given a replacement character and a vector, FromUTF8 lists the code points it could not
    // hold. Every character here came from a byte, so the list stays empty.
    EXPECT_EQ(XString::FromUTF8(utf8, '_', &unheld), bytes);
    EXPECT_TRUE(unheld.empty());
    // These three bytes turn into three, two and two UTF-8 bytes, so the conversion is no fixed
    // widening of each byte.
    EXPECT_EQ(XString("\x80\x9F\xFF").ToUTF8(), "\xE2\x82\xAC\xC5\xB8\xC3\xBF");
    // Long texts, mostly ASCII with other bytes between, convert byte by byte the same.
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        std::string text(random() % 300, 'a');
        // A character is below 128 seven times in eight, when random() % 8 is non-zero, and
        // otherwise any byte including zero. Texts run from 0 to 299 characters.
        for (char& c : text) c = char(random() % 8 ? random() % 128 : random() % 256);
        std::string expected;
        // The expected text is built one byte at a time with XTextCodec, so the bulk ToUTF8 must
        // agree with the per-byte codec.
        for (unsigned char c : text) XTextCodec::AppendUTF8(expected, XTextCodec::FromWindows1252(c));
        ASSERT_EQ(XString(text).ToUTF8(), expected) << i;
    }
}

TEST(XStringEncoding, MalformedUTF8IsNeverACharacter) {
    struct Case {
        const char* utf8;
        const char* bytes;
    };
    // Each byte of a malformed or overlong sequence becomes its own '?'. A well-formed character
    // that has no byte, like the snowman, becomes a single '?'. After a broken sequence the next
    // byte is read afresh, as '(' and 'x' show.
    const Case cases[] = {
        {"a\xC0\x80z", "a??z"},                 // overlong NUL
        {"\xE0\x80\xAF", "???"},                // overlong '/'
        {"\xF0\x82\x82\xAC", "????"},           // overlong euro sign
        {"\xED\xA0\x80", "???"},                // a surrogate
        {"\xF4\x90\x80\x80", "????"},           // past U+10FFFF
        {"\xC3", "?"},                          // cut short
        {"\xC3(", "?("},                        // a broken sequence
        {"\x80x", "?x"},                        // a lone continuation byte
        {"\xE2\x98\x83", "?"},                  // a snowman: no Windows-1252 byte
        {"\xC3\xA9\xE2\x80\x93", "\xE9\x96"},     // e acute, en dash
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(XString::FromUTF8(c.utf8), XString(c.bytes));
    }
    std::vector<char32_t> unheld;
    // The snowman yields one '_' and each byte of the overlong pair yields another. unheld records
    // 0x2603 for the first, then 0xFFFD for each malformed byte.
    EXPECT_EQ(XString::FromUTF8("a\xE2\x98\x83\xC0\x80", '_', &unheld), XString("a___"));
    EXPECT_EQ(unheld, (std::vector<char32_t>{0x2603, 0xFFFD, 0xFFFD}));
}

TEST(XStringEncoding, ANameMustSurviveWhole) {
    // NameFromUTF8 converts as FromUTF8 does when every character fits.
    EXPECT_EQ(XString::NameFromUTF8("Zellkerne \xC2\xB5m \xE2\x82\xAC"), XString("Zellkerne \xB5m \x80"));
    try {
        // A character that cannot be held makes NameFromUTF8 throw kErrBadArgument. The message
        // names the code points and shows the name with a '?' in place of each one.
        XString::NameFromUTF8("snow\xE2\x98\x83 \xE2\x9C\x93\xE2\x98\x83");
        ADD_FAILURE() << "a name Windows-1252 cannot hold was taken";
    } catch (const XException& e) {
        EXPECT_EQ(e.GetErrorNumber(), kErrBadArgument);
        const std::string text = e.GetText().ToUTF8();
        EXPECT_NE(text.find("U+2603, U+2713"), std::string::npos) << text;
        EXPECT_NE(text.find("\"snow? ??\""), std::string::npos) << text;
    }
    // Malformed input also throws, rather than being turned into '?'.
    EXPECT_THROW(XString::NameFromUTF8("a\xC0\x80"), XException);
}

// The only ways from std::string to XString are explicit.
static_assert(!std::is_convertible_v<std::string, XString>);
// A std::string_view does not convert implicitly either.
static_assert(!std::is_convertible_v<std::string_view, XString>);
static_assert(std::is_constructible_v<XString, std::string>);
// XString plus a C string stays an XString, but XString plus a std::string gives a std::string.
static_assert(std::is_same_v<decltype(XString("a") + "b"), XString>);
static_assert(std::is_same_v<decltype(XString("a") + std::string("b")), std::string>);

}  // namespace
