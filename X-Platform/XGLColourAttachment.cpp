/*
 * Sets the attachment's colour around a draw and restores the saved GL colour afterwards; both
 * steps are skipped while the GL entry points are unresolved.
 */
#include "XGLColourAttachment.h"

#include "XGLEntryPoints.h"

void XGLColourAttachment::PreRender() {
    if (!XGLEntryPointsResolved()) return;
    fnglGetFloatv(GL_CURRENT_COLOR, itsSavedColour);
    fnglColor4f(float(itsRed), float(itsGreen), float(itsBlue), float(itsAlpha));
}

void XGLColourAttachment::PostRender() {
    if (!XGLEntryPointsResolved()) return;
    fnglColor4fv(itsSavedColour);
}
