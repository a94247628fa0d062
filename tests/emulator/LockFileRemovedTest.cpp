// Two kktreg programs on one data folder while the lock file is removed under them (a clean-up tool, a
// user emptying the folder). Whatever the order, one program at a time holds the register, the other
// answers 2, and a program that gets the register back works on what the other left. Each row is a
// story told step by step; the first program has registered the register (document 1) when it begins.

#include "RegisterFixture.h"

#include "emulator/StateJson.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

enum class Who { First, Second };

enum class Act {
    RemoveLockFile,
    Start, // the second program starts on the folder and asks FNGetStatus at once
    Quit,
    Status,    // FNGetStatus
    OpenShift, // from the settings dialog
    CloseShift,
};

struct Step {
    Who who;
    Act act;
    int32_t code = 0;
    // For a start or a status answered 0: the shift's state and the drive's last document, as FNGetStatus
    // shows.
    int32_t sessionState = 0;
    int32_t lastDocument = 0;
};

struct LockStory {
    const char* what;
    std::vector<Step> steps;
};

const Step kRemove{Who::First, Act::RemoveLockFile};

const LockStory kLockStories[] = {
    {"the second waits from before the removal; the first calls first after it",
     {{Who::Second, Act::Start, 2},
      kRemove,
      {Who::First, Act::Status, 0, 0, 1},
      {Who::Second, Act::Status, 2},
      {Who::Second, Act::OpenShift, 2},
      {Who::Second, Act::CloseShift, 2},
      {Who::First, Act::OpenShift},
      {Who::First, Act::Status, 0, 1, 2},
      {Who::Second, Act::Status, 2}}},
    {"the second waits from before the removal and calls first after it",
     {{Who::Second, Act::Start, 2},
      kRemove,
      {Who::Second, Act::Status, 2},
      {Who::Second, Act::OpenShift, 2},
      {Who::First, Act::OpenShift},
      {Who::Second, Act::Status, 2},
      {Who::Second, Act::CloseShift, 2},
      {Who::First, Act::Status, 0, 1, 2}}},
    {"the second starts after the removal, works and quits before the first calls again",
     {kRemove,
      {Who::Second, Act::Start, 0, 0, 1},
      {Who::Second, Act::OpenShift},
      {Who::Second, Act::Status, 0, 1, 2},
      {Who::Second, Act::Quit},
      {Who::First, Act::Status, 0, 1, 2},
      {Who::First, Act::CloseShift},
      {Who::First, Act::Status, 0, 0, 3}}},
    {"the second starts after the removal and holds the register until it quits",
     {kRemove,
      {Who::Second, Act::Start, 0, 0, 1},
      {Who::First, Act::Status, 2},
      {Who::Second, Act::OpenShift},
      {Who::First, Act::OpenShift, 2},
      {Who::First, Act::CloseShift, 2},
      {Who::Second, Act::Quit},
      {Who::First, Act::Status, 0, 1, 2}}},
};

class LockFileRemoved : public RegisterFixture {
public:
    std::unique_ptr<SimulatedRegister> second;

    SimulatedRegister& Program(Who who) { return who == Who::First ? *device : *second; }
    Answer Answered(SimulatedRegister& program, int32_t code) {
        return {code, Utf8(program.GetProperty(DispId::ResultCodeDescription).AsString())};
    }
    Answer Do(const Step& step) {
        switch (step.act) {
        case Act::RemoveLockFile:
            EXPECT_TRUE(std::filesystem::remove(folder.Path() / "emulator.lock"));
            return {};
        case Act::Start:
            second = std::make_unique<SimulatedRegister>(Options());
            return Answered(*second, second->CallMethod("FNGetStatus"));
        case Act::Quit:
            second.reset();
            return {};
        case Act::Status:
            return Answered(Program(step.who), Program(step.who).CallMethod("FNGetStatus"));
        case Act::OpenShift:
            return Settings(Program(step.who).OpenShift());
        case Act::CloseShift:
            return Answered(Program(step.who), Program(step.who).CallMethod("PrintReportWithCleaning"));
        }
        return {};
    }
    DeviceState OnDisk() const {
        std::ifstream in(StatePath(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return StateFromJson(nlohmann::json::parse(bytes.str()));
    }
};

TEST_F(LockFileRemoved, OneProgramAtATimeHoldsTheRegisterAndTheOneThatGetsItBackSeesTheOthersWork) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows does not remove a lock file a kktreg has open";
#endif
    for (const LockStory& story : kLockStories) {
        SCOPED_TRACE(story.what);
        second.reset();
        Stop();
        std::filesystem::remove(StatePath());
        Start();
        ASSERT_EQ(Register().code, 0);
        for (size_t i = 0; i < story.steps.size(); ++i) {
            const Step& step = story.steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1));
            const Answer answer = Do(step);
            if (step.act == Act::RemoveLockFile || step.act == Act::Quit)
                continue;
            EXPECT_ANSWER(answer, step.code, step.code == 0 ? "Ошибок нет" : "ККТ занята другой программой");
            if ((step.act == Act::Status || step.act == Act::Start) && step.code == 0) {
                SimulatedRegister& program = Program(step.who);
                EXPECT_EQ(program.GetProperty(DispId::FNSessionState).AsInteger(), step.sessionState);
                EXPECT_EQ(program.GetProperty(DispId::DocumentNumber).AsInteger(), step.lastDocument);
                EXPECT_EQ(program.State(), OnDisk()) << "it works on what is on the disk";
            }
        }
        second.reset();
    }
}

} // namespace
