// The tutorial's steps: those of "json/tutorial.json" in order, then the closing dialog the code
// appends. The list is rebuilt every time a tutorial starts.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "progression/TutorialData.h"

class TutorialManager {
public:
    static constexpr const char* kTutorialFile = "json/tutorial.json";
    static constexpr const char* kLastStepCsb = "tutorial_dialog5.csb";
    static constexpr int kLastStepStartArg = 550;
    static constexpr float kLastStepTime = 2.f;

    static TutorialManager* instance();

    // Reads the step file; a file that does not parse leaves the list as it was.
    void loadTutorialData();
    // The same from a text (tests, fuzzing). False when the text is not a JSON array.
    bool loadTutorialDataFromText(const std::string& text);
    // A negative index counts from the end; past either end: nullptr.
    TutorialData* getTutorialData(int index) const;
    bool isLastStep(int index) const;
    int getStepCount() const { return static_cast<int>(mSteps.size()); }
    std::string infoTutorialData() const;

private:
    TutorialManager() = default;

    void addLastStep();

    std::vector<eng::RefPtr<TutorialData>> mSteps;
};
