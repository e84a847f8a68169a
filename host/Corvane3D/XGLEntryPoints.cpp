/*
 * Looks up GL functions by name through a resolver the caller supplies, with a context current,
 * and publishes them all or none. It fills three exported colour and state pointers and a private
 * XGLDrawEntryPoints table that renderables read through XGLGetDrawEntryPoints.
 * XGLEntryPointsResolved checks only fnglGetFloatv, which stands for all of them because every
 * pointer is committed together.
 */
#include "XGLEntryPoints.h"

void (*fnglGetFloatv)(GLenum, GLfloat*) = nullptr;
void (*fnglColor4f)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
void (*fnglColor4fv)(const GLfloat*) = nullptr;

namespace {
XGLDrawEntryPoints ourDraw;

template <class F>
bool Resolve(const XGLProcResolver& resolve, const char* name, F& out) {
    // A null lookup gives false. The && chain above then stops at the first missing name and
    // leaves the later locals null.
    out = reinterpret_cast<F>(resolve(name));
    return out != nullptr;
}
}  // namespace

const XGLDrawEntryPoints& XGLGetDrawEntryPoints() { return ourDraw; }

bool XGLResolveEntryPoints(const XGLProcResolver& resolve) {
    decltype(fnglGetFloatv) getFloatv = nullptr;
    decltype(fnglColor4f) color4f = nullptr;
    decltype(fnglColor4fv) color4fv = nullptr;
    XGLDrawEntryPoints draw;
    bool all = Resolve(resolve, "glGetFloatv", getFloatv) && Resolve(resolve, "glColor4f", color4f) &&
               Resolve(resolve, "glColor4fv", color4fv) &&
               Resolve(resolve, "glEnableClientState", draw.itsEnableClientState) &&
               Resolve(resolve, "glDisableClientState", draw.itsDisableClientState) &&
               Resolve(resolve, "glVertexPointer", draw.itsVertexPointer) &&
               Resolve(resolve, "glNormalPointer", draw.itsNormalPointer) &&
               Resolve(resolve, "glDrawArrays", draw.itsDrawArrays) &&
               Resolve(resolve, "glPointSize", draw.itsPointSize) &&
               Resolve(resolve, "glLineWidth", draw.itsLineWidth);
    // On failure no global is written, so pointers from an earlier successful call stay as they
    // were.
    if (!all) return false;
    fnglGetFloatv = getFloatv;
    fnglColor4f = color4f;
    fnglColor4fv = color4fv;
    ourDraw = draw;
    return true;
}

bool XGLEntryPointsResolved() { return fnglGetFloatv != nullptr; }
