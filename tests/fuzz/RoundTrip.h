#pragma once
// The oracle shared by the stream targets: whatever was read writes back,
// reads again without complaint and writes the same bytes the second time.
#include <functional>

#include "FuzzHost.h"
#include "XException.h"
#include "XMemoryStream.h"

// `write` writes the object read from the input; `reread` reads the bytes
// written and writes what it read into the stream it is given.
inline void CheckRoundTrip(const std::function<void(XStream&)>& write,
                           const std::function<void(XStream&, XStream&)>& reread) {
    XMemoryStream first;
    write(first);
    XMemoryStream in(first.GetBuffer().data(), first.GetBuffer().size());
    XMemoryStream second;
    try {
        reread(in, second);
    } catch (const XException& e) {
        std::fprintf(stderr, "written form does not read back: %s\n", e.what());
        FuzzCheck(false, "round trip read");
    }
    FuzzCheck(in.GetRemaining() == 0, "round trip leaves bytes unread");
    FuzzCheck(first.GetBuffer() == second.GetBuffer(), "round trip changes the bytes");
}
