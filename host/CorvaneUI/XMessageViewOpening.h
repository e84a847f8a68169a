#pragma once
// Spoken through the application message centre when a view has opened;
// the speaker is the view.
#include <memory>

#include "XMessage.h"
#include "XView.h"

class XMessageViewOpening : public XMessage {
public:
    explicit XMessageViewOpening(XView* view) : XMessage(view), itsView(view) {}
    XView* GetView() const { return itsView; }
    std::unique_ptr<XMessage> Clone() const override { return std::make_unique<XMessageViewOpening>(*this); }

private:
    XView* itsView;
};
