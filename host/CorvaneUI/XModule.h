#pragma once
// A plug-in module as the host's module manager keeps it. Modules speak and
// listen; the manager initialises each signed-in module once.
#include "XListener.h"
#include "XSpeaker.h"
#include "XString.h"

class XModule : public XSpeaker, public XListener {
public:
    XModule() = default;
    ~XModule() override = default;

    void SpeakMessage(const XMessage& message, XWhen when = XWhen::kNow) override;
    void SpeakMessageNowSelf(const XMessage& message) override;
    // Ordering hints for the manager: initialise this module after `other`,
    // deinitialise it before `other`.
    virtual bool ShouldInitializeAfter(const XModule& other) const;
    virtual bool ShouldDeinitializeBefore(const XModule& other) const;
    // The 32-bit value by which other code finds this module (0: none).
    virtual UInt32 GetSignature() const;
    virtual XString GetName() const;
    // Whether a command number is this module's to handle.
    virtual bool DoesHandleCommand(UInt32 command) const;
    // Whether a command or resource number is in the range the module declared.
    virtual bool IsWithinResourceRange(UInt32 id) const;
    virtual bool HasTests() const;
    // Runs the module's self tests; true when they pass.
    virtual bool RunTests();
    // Called once by the manager after sign-in.
    virtual void Initialize();
    virtual bool ShouldUnload() const;
};
