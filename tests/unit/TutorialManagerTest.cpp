// The tutorial's step list: reading the step file, the closing step, lookups from either end, and
// the names of the file with their fallbacks.
#include <gtest/gtest.h>

#include "progression/TutorialManager.h"
#include "tests/support/LogCapture.h"

namespace {

// The third step uses the start name "later" and the position name "elsewhere", which the reader
// does not know, so one list covers both matched names and fallbacks. Each step gives different
// values to its two hit areas except the last, so swapped members would show in steps 0 and 1.
const char* const kThreeSteps = R"([
  {"step": 0, "startCond": "Auto", "startCondArg": 0, "endCond": "tapAnywhere",
   "hitArea": [1, 2, 3, 4], "slopeEndHitArea": [5, 6, 7, 8], "positionType": "ScreenPos",
   "displayPos": [160, 300], "displayCsb": "a.csb"},
  {"step": 1, "startCond": "mapY", "startCondArg": 400, "endCond": "dropLine",
   "hitArea": [85, 250, 60, 60], "slopeEndHitArea": [175, 330, 60, 60], "positionType": "MapPos",
   "displayPos": [10, 20], "displayCsb": "b.csb"},
  {"step": 2, "startCond": "later", "startCondArg": 0, "endCond": "wait",
   "hitArea": [0, 0, 1, 1], "slopeEndHitArea": [0, 0, 1, 1], "positionType": "elsewhere",
   "displayPos": [0, 0], "displayCsb": "c.csb"}
])";

// Three steps in the text give a count of 4, because the manager adds a closing step of its own at
// index 3. The first two steps check that names are matched, the third that they fall back, and
// the last that the built-in values are there.
TEST(TutorialManagerTest, FileStepsThenTheClosingDialog) {
    TutorialManager* manager = TutorialManager::instance();
    // The capture has to exist before the load, since the message about the start condition is
    // logged while the text is being read.
    zwtest::LogCapture log;
    ASSERT_TRUE(manager->loadTutorialDataFromText(kThreeSteps));
    ASSERT_EQ(manager->getStepCount(), 4);
    EXPECT_TRUE(manager->isLastStep(3));
    EXPECT_FALSE(manager->isLastStep(2));

    TutorialData* first = manager->getTutorialData(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getStartCondition(), TutorialData::StartCondition::StartAuto);
    EXPECT_EQ(first->getEndCondition(), TutorialData::EndCondition::EndTapAnywhere);
    EXPECT_EQ(first->getHitArea(), eng::Rect(1, 2, 3, 4));
    EXPECT_EQ(first->getSlopeEndHitArea(), eng::Rect(5, 6, 7, 8));
    EXPECT_EQ(first->getDisplayPosType(), TutorialData::PositionType::PosScreen);
    EXPECT_EQ(first->getDisplayPosition(), eng::Vec2(160, 300));
    EXPECT_EQ(first->getDisplayCsb(), "a.csb");
    EXPECT_EQ(first->getDisplayType(), TutorialData::DisplayType::DisplayAnimation);

    TutorialData* second = manager->getTutorialData(1);
    EXPECT_EQ(second->getStartCondition(), TutorialData::StartCondition::StartMapY);
    EXPECT_EQ(second->getStartConditionArg(), 400);
    EXPECT_EQ(second->getEndCondition(), TutorialData::EndCondition::EndDropLine);
    EXPECT_EQ(second->getDisplayPosType(), TutorialData::PositionType::PosMap);

    // Unknown names fall back, the start condition with a log line.
    TutorialData* third = manager->getTutorialData(2);
    EXPECT_EQ(third->getStartCondition(), TutorialData::StartCondition::StartAuto);
    EXPECT_EQ(third->getEndCondition(), TutorialData::EndCondition::EndAfterTime);
    EXPECT_EQ(third->getDisplayPosType(), TutorialData::PositionType::PosDefault);
    EXPECT_TRUE(log.contains("fail to retrieve correct startCond string from json"));

    // A negative index counts back from the end: with 4 steps, -1 is index 3 and gives the same
    // object, not a copy. -5 would be index -1, so it is out of range just as 4 is, and both give
    // null.
    TutorialData* last = manager->getTutorialData(-1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last, manager->getTutorialData(3));
    EXPECT_EQ(last->getStep(), 3);
    EXPECT_EQ(last->getStartCondition(), TutorialData::StartCondition::StartAuto);
    EXPECT_EQ(last->getStartConditionArg(), 550);
    EXPECT_EQ(last->getDisplayType(), TutorialData::DisplayType::DisplayDialog);
    EXPECT_EQ(last->getDisplayCsb(), "tutorial_dialog5.csb");
    EXPECT_EQ(last->getEndCondition(), TutorialData::EndCondition::EndAfterTime);
    EXPECT_FLOAT_EQ(last->getEndConditionArg(), 2.f);

    EXPECT_EQ(manager->getTutorialData(4), nullptr);
    EXPECT_EQ(manager->getTutorialData(-5), nullptr);
    // rfind with position 0 can match at the start alone, so this is a prefix test: it gives 0
    // when the text begins with the count and npos otherwise.
    EXPECT_EQ(manager->infoTutorialData().rfind("stepCount=4\n", 0), 0u);
}

// The manager is a shared instance and keeps its list from one test to the next, so each test
// loads its own text first. A load that appended would leave more than 4 steps after the second
// call.
TEST(TutorialManagerTest, ReloadingRebuildsAndABrokenFileKeepsTheList) {
    TutorialManager* manager = TutorialManager::instance();
    ASSERT_TRUE(manager->loadTutorialDataFromText(kThreeSteps));
    ASSERT_TRUE(manager->loadTutorialDataFromText(kThreeSteps));
    EXPECT_EQ(manager->getStepCount(), 4);  // rebuilt, not appended
    zwtest::LogCapture log;
    // In turn: no text, valid JSON whose root is an object instead of an array, an array cut off
    // early, and text that is not JSON. Each must be refused before the old list is dropped, so
    // the count stays at 4.
    for (const char* broken : {"", "{\"step\": 0}", "[{\"step\": 0", "not json"}) {
        EXPECT_FALSE(manager->loadTutorialDataFromText(broken)) << broken;
        EXPECT_EQ(manager->getStepCount(), 4) << broken;
    }
}

TEST(TutorialManagerTest, MissingMembersAndWrongTypesKeepTheDefaults) {
    TutorialManager* manager = TutorialManager::instance();
    zwtest::LogCapture log;
    // The array has two elements, an object with a two-number area and a string for a position,
    // and the bare number 7. With the closing step that makes 3.
    ASSERT_TRUE(
        manager->loadTutorialDataFromText(R"([{"step": 0, "hitArea": [1, 2], "displayPos": "x"}, 7])"));
    ASSERT_EQ(manager->getStepCount(), 3);
    TutorialData* step = manager->getTutorialData(0);
    EXPECT_EQ(step->getHitArea(), eng::Rect(70, 180, 90, 60));
    // This member is absent from the text, while hitArea above is present but too short; both end
    // at their defaults.
    EXPECT_EQ(step->getSlopeEndHitArea(), eng::Rect(-15, 150, 90, 60));
    EXPECT_EQ(step->getDisplayPosition(), eng::Vec2::ZERO);
    EXPECT_NE(manager->getTutorialData(1), nullptr);  // a non-object element is still a step
}

TEST(TutorialManagerTest, TheShippedFileLoads) {
    // The test runs from the build tree: read the shipped file directly.
    FILE* file = std::fopen(ZW_SOURCE_ASSETS "/json/tutorial.json", "rb");
    ASSERT_NE(file, nullptr);
    std::string text;
    char buffer[4096];
    // Appending n bytes, not the whole buffer, keeps the last short read right: a file of 5000
    // bytes comes as 4096, then 904, then 0, which ends the loop.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    TutorialManager* manager = TutorialManager::instance();
    ASSERT_TRUE(manager->loadTutorialDataFromText(text));
    ASSERT_GE(manager->getStepCount(), 2);
    // Exactly one slanted-line step, and it is the one the world holds still for.
    int slopeSteps = 0;
    // Stopping one short of the count leaves out the closing step, which the manager adds and the
    // file does not contain.
    for (int i = 0; i + 1 < manager->getStepCount(); ++i) {
        TutorialData* step = manager->getTutorialData(i);
        EXPECT_EQ(step->getStep(), i);
        EXPECT_FALSE(step->getDisplayCsb().empty());
        if (step->getEndCondition() == TutorialData::EndCondition::EndDropLine) {
            ++slopeSteps;
            // The position is fixed as well as the number of such steps: putting a new step in
            // front of it in the file moves it to index 3 and fails here.
            EXPECT_EQ(i, 2);
        }
    }
    EXPECT_EQ(slopeSteps, 1);
}

}  // namespace
