/*
 * Default behaviour for modules that override nothing: no signature, no name, no ordering hints,
 * no commands, no tests. Speaking goes straight to XSpeaker.
 */
#include "XModule.h"

void XModule::SpeakMessage(const XMessage& message, XWhen when) { XSpeaker::SpeakMessage(message, when); }
void XModule::SpeakMessageNowSelf(const XMessage& message) { XSpeaker::SpeakMessageNowSelf(message); }
bool XModule::ShouldInitializeAfter(const XModule&) const { return false; }
bool XModule::ShouldDeinitializeBefore(const XModule&) const { return false; }
UInt32 XModule::GetSignature() const { return 0; }
XString XModule::GetName() const { return XString(); }
// With IsWithinResourceRange also left as is, a module handles no command.
bool XModule::DoesHandleCommand(UInt32 command) const { return IsWithinResourceRange(command); }
bool XModule::IsWithinResourceRange(UInt32) const { return false; }
bool XModule::HasTests() const { return false; }
// A module without tests counts as passing.
bool XModule::RunTests() { return true; }
void XModule::Initialize() {}
bool XModule::ShouldUnload() const { return false; }
