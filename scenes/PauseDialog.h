// The pause dialog over the in-run screen ("PauseDialog.csb"): resume and home. The game screen
// adds it when the run enters the pause state and removes it when the state is left; the back key
// resumes.
#pragma once

#include <functional>

#include "ui/ScreenLayer.h"

class PauseDialog : public ScreenLayer {
public:
    static PauseDialog* create();
    bool init() override;

    void setResumeListener(std::function<void()> listener);
    void setBackHomeListener(std::function<void()> listener);
    void closeDialog() { close(); }

    eng::ui::Button* getResumeButton() const { return mResumeButton; }
    eng::ui::Button* getHomeButton() const { return mHomeButton; }

protected:
    void setupUI();
    void onBackKey() override;

    eng::ui::Button* mResumeButton = nullptr;  // in the scene file's tree
    eng::ui::Button* mHomeButton = nullptr;
    std::function<void()> mResumeListener;
    std::function<void()> mHomeListener;
};
