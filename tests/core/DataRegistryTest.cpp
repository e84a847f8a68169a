// The typed data registry: objects published and found by interface.
#include <gtest/gtest.h>

#include "XDataRegistry.h"

namespace {

// Each interface names its registry entry through kProtocolName, and Publish and Find take the
// interface as a template argument and use that name.
class XCounterProtocol : public virtual XRegistryProtocol {
public:
    static constexpr const char* kProtocolName = "Test.Counter";
    virtual int Count() const = 0;
};

class XNamerProtocol : public virtual XRegistryProtocol {
public:
    static constexpr const char* kProtocolName = "Test.Namer";
    virtual const char* Name() const = 0;
};

// An interface that (wrongly) shares the counter's entry name.
class XImpostorProtocol : public virtual XRegistryProtocol {
public:
    // This has the same name as XCounterProtocol, so Find<XImpostorProtocol> reaches the counter's
    // entry and must refuse it, because the stored object is no XImpostorProtocol.
    static constexpr const char* kProtocolName = "Test.Counter";
    virtual double Weigh() const = 0;
};

class Counter : public XCounterProtocol {
public:
    explicit Counter(int count) : itsCount(count) {}
    int Count() const override { return itsCount; }

private:
    int itsCount;
};

// One object behind two interfaces.
class CounterAndNamer : public XCounterProtocol, public XNamerProtocol {
public:
    // The answers are fixed, so the test can tell that the one object answered through each of its
    // two interfaces.
    int Count() const override { return 7; }
    const char* Name() const override { return "seven"; }
};

// Leaves the test entries empty whatever a test does.
class DataRegistry : public ::testing::Test {
protected:
    // TearDown runs even after a failed assertion, so neither entry is left pointing at a test's
    // stack object once that object is destroyed.
    void TearDown() override {
        XDataRegistry::Publish<XCounterProtocol>(nullptr);
        XDataRegistry::Publish<XNamerProtocol>(nullptr);
    }
};

TEST_F(DataRegistry, FindsWhatWasPublishedUnderItsInterface) {
    EXPECT_EQ(XDataRegistry::Find<XCounterProtocol>(), nullptr);
    Counter counter(3);
    // Publish returns the object it replaces. The entry was empty, as the check above shows, so
    // the result is null.
    EXPECT_EQ(XDataRegistry::Publish<XCounterProtocol>(&counter), nullptr);
    ASSERT_EQ(XDataRegistry::Find<XCounterProtocol>(), &counter);
    EXPECT_EQ(XDataRegistry::Find<XCounterProtocol>()->Count(), 3);
    // Another interface's entry is untouched.
    EXPECT_EQ(XDataRegistry::Find<XNamerProtocol>(), nullptr);
}

TEST_F(DataRegistry, OneObjectIsFoundThroughEachOfItsInterfaces) {
    CounterAndNamer both;
    XDataRegistry::Publish<XCounterProtocol>(&both);
    XDataRegistry::Publish<XNamerProtocol>(&both);
    ASSERT_NE(XDataRegistry::Find<XCounterProtocol>(), nullptr);
    ASSERT_NE(XDataRegistry::Find<XNamerProtocol>(), nullptr);
    EXPECT_EQ(XDataRegistry::Find<XCounterProtocol>()->Count(), 7);
    EXPECT_STREQ(XDataRegistry::Find<XNamerProtocol>()->Name(), "seven");
}

TEST_F(DataRegistry, AnObjectOfAnotherTypeIsNeverHandedOut) {
    Counter counter(3);
    XDataRegistry::Publish<XCounterProtocol>(&counter);
    // Same entry name, different interface: the check refuses the counter.
    EXPECT_EQ(XDataRegistry::Find<XImpostorProtocol>(), nullptr);
    // The refused lookup leaves the counter's entry as it was.
    EXPECT_EQ(XDataRegistry::Find<XCounterProtocol>(), &counter);
}

TEST_F(DataRegistry, WithdrawingPutsThePreviousBackOnlyForThePublishedObject) {
    Counter first(1), second(2), stranger(9);
    XDataRegistry::Publish<XCounterProtocol>(&first);
    // Replacing first returns first, and the test keeps it so it can hand it back to Withdraw.
    XCounterProtocol* before = XDataRegistry::Publish<XCounterProtocol>(&second);
    EXPECT_EQ(before, &first);
    // An object that is not the published one withdraws nothing.
    XDataRegistry::Withdraw<XCounterProtocol>(&stranger);
    EXPECT_EQ(XDataRegistry::Find<XCounterProtocol>(), &second);
    // Withdrawing the published object with a second argument puts that argument back. With no
    // second argument, as below, the entry is left empty.
    XDataRegistry::Withdraw<XCounterProtocol>(&second, before);
    EXPECT_EQ(XDataRegistry::Find<XCounterProtocol>(), &first);
    XDataRegistry::Withdraw<XCounterProtocol>(&first);
    EXPECT_EQ(XDataRegistry::Find<XCounterProtocol>(), nullptr);
}

}  // namespace
