// The one driver instance: created once, released by FreeDriver, never left half-made when the control
// cannot be created.

#include "app/DefaultBackend.h"
#include "driver/untDriver.h"
#include "platform/runtime/Exception.h"
#include "support/FakeDispatch.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A backend that says when it is destroyed and carries a number to tell instances apart.
class CountedBackend : public FakeDispatch {
public:
    // The counter belongs to the fixture and is held by reference, so a test can still read how
    // many backends are alive after the driver and its backend are gone.
    CountedBackend(int serial, int& alive) : Serial(serial), FAlive(alive) { ++FAlive; }
    ~CountedBackend() override { --FAlive; }
    const int Serial;

private:
    int& FAlive;
};

class DriverLifetime : public testing::Test {
protected:
    // An instance left from elsewhere is freed first, because CreateDriver keeps an existing one
    // and would never call the counting factory.
    void SetUp() override {
        FreeDriver();
        SetDriverBackendFactory([this] {
            ++made;
            return std::make_unique<CountedBackend>(made, alive);
        });
    }
    // The order matters: destroying the backend decrements alive, and the factory lambda captures
    // this, so both must be gone before the fixture object is.
    void TearDown() override {
        FreeDriver();
        SetDriverBackendFactory(CreateDefaultBackend);
    }

    // The cast is unchecked. It holds only while Driver is set and its backend came from a factory
    // that makes CountedBackend.
    static int SerialOfDriver() { return static_cast<CountedBackend&>(Driver->Backend()).Serial; }

    int made = 0;
    int alive = 0;
};

TEST_F(DriverLifetime, CreateTwiceLeavesOneInstance) {
    ASSERT_EQ(Driver, nullptr);
    CreateDriver();
    ASSERT_NE(Driver, nullptr);
    TQuorvel* const first = Driver;
    CreateDriver();
    // The same pointer and made still at 1 show that the second call neither replaced the driver
    // nor asked the factory for a spare backend.
    EXPECT_EQ(Driver, first);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(alive, 1);
}

TEST_F(DriverLifetime, FreeReleasesTheControlAndCreateMakesANewOne) {
    CreateDriver();
    FreeDriver();
    EXPECT_EQ(Driver, nullptr);
    EXPECT_EQ(alive, 0);
    CreateDriver();
    ASSERT_NE(Driver, nullptr);
    EXPECT_EQ(made, 2);
    // Serial 2 proves the new driver holds the second backend, not the first one kept somewhere.
    EXPECT_EQ(SerialOfDriver(), 2);
    EXPECT_EQ(alive, 1);
}

TEST_F(DriverLifetime, FreeWithoutInstanceDoesNothing) {
    FreeDriver();
    FreeDriver();
    EXPECT_EQ(Driver, nullptr);
    EXPECT_EQ(made, 0);
}

TEST_F(DriverLifetime, CreationErrorPropagatesAndLeavesNoInstance) {
    SetDriverBackendFactory(
        []() -> std::unique_ptr<IQuorvelDispatch> { throw EOleException(u"Класс не зарегистрирован"); });
    try {
        CreateDriver();
        FAIL() << "no error";
    } catch (const EOleException& error) {
        EXPECT_EQ(error.Message(), u"Класс не зарегистрирован");
    }
    EXPECT_EQ(Driver, nullptr);

    // Any kind of error, and a later attempt with a working control succeeds.
    SetDriverBackendFactory(
        []() -> std::unique_ptr<IQuorvelDispatch> { throw std::runtime_error("no driver"); });
    EXPECT_THROW(CreateDriver(), std::runtime_error);
    EXPECT_EQ(Driver, nullptr);
    SetDriverBackendFactory([this] { return std::make_unique<CountedBackend>(++made, alive); });
    CreateDriver();
    EXPECT_NE(Driver, nullptr);
    EXPECT_EQ(alive, 1);
}

} // namespace
