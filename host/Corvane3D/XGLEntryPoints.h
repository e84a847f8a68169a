#pragma once
// The GL entry points, as function pointers resolved from the current GL
// context (a compatibility-profile context: the current colour, client
// arrays and the fixed pipeline exist). The three colour entry points are
// exported for modules; the rest are what the library's own renderables draw with.
#include <functional>

#include <GL/gl.h>

extern void (*fnglGetFloatv)(GLenum pname, GLfloat* params);
extern void (*fnglColor4f)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
extern void (*fnglColor4fv)(const GLfloat* rgba);

// The entry points the library's renderables use.
struct XGLDrawEntryPoints {
    void (*itsEnableClientState)(GLenum) = nullptr;
    void (*itsDisableClientState)(GLenum) = nullptr;
    void (*itsVertexPointer)(GLint, GLenum, GLsizei, const void*) = nullptr;
    void (*itsNormalPointer)(GLenum, GLsizei, const void*) = nullptr;
    void (*itsDrawArrays)(GLenum, GLint, GLsizei) = nullptr;
    void (*itsPointSize)(GLfloat) = nullptr;
    void (*itsLineWidth)(GLfloat) = nullptr;
};
const XGLDrawEntryPoints& XGLGetDrawEntryPoints();

// Looks up an entry point of the current context by name (null: absent).
using XGLProcResolver = std::function<void*(const char* name)>;

// Resolves every entry point through `resolve` with a context current. When
// one is missing none is set and the answer is false.
bool XGLResolveEntryPoints(const XGLProcResolver& resolve);
// Whether the entry points are resolved (renderables draw nothing before).
bool XGLEntryPointsResolved();
