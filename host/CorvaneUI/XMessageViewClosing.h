#pragma once
// Spoken through the application message centre when a view is about to
// close; the speaker is the view, still whole.
#include <memory>

#include "XMessage.h"
#include "XView.h"

class XMessageViewClosing : public XMessage {
public:
    explicit XMessageViewClosing(XView* view) : XMessage(view), itsView(view) {}
    XView* GetView() const { return itsView; }
    std::unique_ptr<XMessage> Clone() const override { return std::make_unique<XMessageViewClosing>(*this); }

private:
    XView* itsView;
};
