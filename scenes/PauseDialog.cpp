#include "scenes/PauseDialog.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "ui/ViewHelper.h"

PauseDialog* PauseDialog::create() {
    return eng::createNode<PauseDialog>();
}

bool PauseDialog::init() {
    if (!initWithSceneFile("PauseDialog.csb")) return false;
    setupUI();
    return true;
}

void PauseDialog::setupUI() {
    // Touches pass through the panel's empty area (the dialog itself still holds them).
    if (eng::ui::Widget* panel = findWidget<eng::ui::Widget>("centerPanel"))
        ViewHelper::setWidgetSwallowTouches(panel, false);
    mResumeButton = bindButton("resumeButton", [this] {
        if (mResumeListener) mResumeListener();
    });
    mHomeButton = bindButton("homeButton", [this] {
        if (mHomeListener) mHomeListener();
    });
}

void PauseDialog::setResumeListener(std::function<void()> listener) {
    if (!mResumeButton) ENG_LOGW("mResumeButton is null");
    mResumeListener = std::move(listener);
}

void PauseDialog::setBackHomeListener(std::function<void()> listener) {
    if (!mHomeButton) ENG_LOGW("mHomeButton is null");
    mHomeListener = std::move(listener);
}

void PauseDialog::onBackKey() {
    // Back from the pause is going on with the run, as the resume button does.
    runClick([this] {
        if (mResumeListener) mResumeListener();
    });
}
