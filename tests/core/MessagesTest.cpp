#include <gtest/gtest.h>

#include "CorvaneInternalError.h"
#include "XAppMessageCentre.h"
#include "XException.h"
#include "XListener.h"
#include "XSpeaker.h"
#include "XUserPrefsSaver.h"

namespace {

class Recorder : public XListener {
public:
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
    s.SpeakMessage(XMessage(&s), XWhen::kQueued);
    EXPECT_EQ(r.itsCount, 0);
    XAppMessageCentre::GetAppMessageCentre().DeliverQueued();
    EXPECT_EQ(r.itsCount, 1);
    {
        Recorder gone;
        gone.Subscribe(s);
    }
    EXPECT_EQ(s.GetListenerCount(), 1u);
}

TEST(InternalError, ReportsToObserverAndGoesOn) {
    std::vector<std::string> seen;
    XInternalErrorWatch watch([&](const XInternalErrorReport& r) { seen.push_back(r.expression); });
    int index = -1;
    XAssertAt(index >= 0, "WMeasurementsTable", 12);
    XAssertAt(index < 0, "WMeasurementsTable", 13);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "index >= 0");
}

TEST(Exception, TextsOfHostNumbersAndDetail) {
    EXPECT_EQ(XException(kErrWrongSampleClass).GetText(), XString("the sample is not of the expected class"));
    EXPECT_EQ(XException(kErrFile, "/x/y.tif").GetText(), XString("the file could not be read or written: /x/y.tif"));
    EXPECT_EQ(XException(99999).GetText(), XString("error 99999"));
}

TEST(Preferences, SurviveReopenWithAwkwardKeys) {
    {
        XUserPrefsSaver prefs;
        prefs.Write8("Measurements", "Show IDs", 1);
        prefs.Write32("Session Arithmetic Dialog", "LastArithmeticOperation", 3);
        prefs.WriteString("Odd]Section", "key=with\nbreak", XString("value \xB5 = ]"));
        prefs.WriteDouble("Measurements", "Opacity", 0.25);
    }
    XUserPrefsSaver prefs;
    EXPECT_EQ(prefs.Read8Defaulted("Measurements", "Show IDs", 0), 1);
    EXPECT_EQ(prefs.Read32("Session Arithmetic Dialog", "LastArithmeticOperation", 0), 3u);
    EXPECT_EQ(prefs.ReadString("Odd]Section", "key=with\nbreak", ""), XString("value \xB5 = ]"));
    EXPECT_EQ(prefs.ReadDouble("Measurements", "Opacity", 1.0), 0.25);
    EXPECT_FALSE(prefs.EntryExists("Measurements", "absent"));
    EXPECT_EQ(prefs.Read32("Measurements", "absent", 9), 9u);
    UInt8 v = 5;
    EXPECT_FALSE(prefs.Read8("Measurements", "absent", v));
    EXPECT_EQ(v, 5);
}

TEST(XStringFormat, NumbersAndEncoding) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{12.5, "12.5"}, {12.0, "12.0"}, {0.0, "0.0"}, {1.0 / 3.0, "0.333333"}, {123456789.0, "1.23457e+08"},
                 {-2.0, "-2.0"}};
    for (const auto& c : cases) EXPECT_EQ(XString(c.value, 1, 1), XString(c.text)) << c.value;
    EXPECT_EQ(XString("\xB5m\xB2").ToUTF8(), "\xC2\xB5m\xC2\xB2");
    EXPECT_EQ(XString::FromUTF8("\xC2\xB5m\xC2\xB3\xE2\x82\xAC"), XString("\xB5m\xB3\x80"));
}

}  // namespace
