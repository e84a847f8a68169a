#pragma once
// Draws a renderable in an object's colour: PreRender saves the current GL
// colour and sets the object's, PostRender restores the saved one, so the
// colour does not leak into the next renderable of the scene.
#include "XARGB32Colour.h"
#include "XGLAttachment.h"

class XGLColourAttachment : public XGLAttachment {
public:
    // Red, green and blue of the colour scaled to 0..1; alpha 1.
    explicit XGLColourAttachment(const XARGB32Colour& colour)
        : itsRed(colour.GetRed() / 255.0), itsGreen(colour.GetGreen() / 255.0), itsBlue(colour.GetBlue() / 255.0) {}

    void PreRender() override;
    void PostRender() override;

    double GetRed() const { return itsRed; }
    double GetGreen() const { return itsGreen; }
    double GetBlue() const { return itsBlue; }
    double GetAlpha() const { return itsAlpha; }

private:
    float itsSavedColour[4] = {0, 0, 0, 1};
    double itsRed;
    double itsGreen;
    double itsBlue;
    double itsAlpha = 1.0;
};
