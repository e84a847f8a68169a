#include "XDatabaseClassRegistration.h"

#include "XClassRegistry.h"
#include "XDataChart.h"
#include "XDataFloat.h"
#include "XDataFolder.h"
#include "XImageSample.h"

namespace {
// Reader: a default object, then its stored part when PreReadStream agrees.
template <class T>
std::unique_ptr<XStorable> ReadSample(XStream& stream, XVersion version, UInt32 options) {
    auto sample = std::make_unique<T>();
    if (sample->PreReadStream(stream, version, options)) sample->ReadStream2(stream, options);
    return sample;
}

template <class T>
void Register(XVersion base, const char* name) {
    XClassRegistry::Get().RegisterClassA(T::kVersion, base, nullptr, ReadSample<T>,
                                         [] { return std::make_unique<T>(); }, name);
}
}  // namespace

void RegisterDatabaseClasses() {
    // The sample base names itself as its base: it derives from no stored class.
    Register<XDataSample>(XDataSample::kVersion, "XDataSample");
    Register<XDataFolder>(XDataSample::kVersion, "XDataFolder");
    Register<XDataFloat>(XDataSample::kVersion, "XDataFloat");
    Register<XImageSample>(XDataSample::kVersion, "XImageSample");
    Register<XDataChart>(XDataSample::kVersion, "XDataChart");
}
