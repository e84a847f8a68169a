#pragma once
// The base of every interface published in the host data registry. The
// interfaces derive from it virtually, so that one object may implement
// several of them and still be found through each.
class XRegistryProtocol {
public:
    virtual ~XRegistryProtocol() = default;
};
