// The end of a run ("GameOverDialog.csb"): the distance, the best distance on the selected planet
// (the records already hold this run), the stars collected, the dog playing "die"; play again,
// home, share, one more revive by video and bonus stars by video (once per dialog). The game
// screen passes its handlers as the listeners and removes the dialog. Videos grant only once they
// have rewarded the player, and nothing after the dialog closed. The back key goes home.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/IntervalActions.h"
#include "engine/core/Ref.h"
#include "ui/ScreenLayer.h"

namespace eng {
class Node;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace eng
class GameModel;

class GameOverDialog : public ScreenLayer {
public:
    using Listener = std::function<void(GameOverDialog* sender)>;

    // Built and filled for the run that just ended.
    static GameOverDialog* create();
    // Built ahead of its first show (the dog included), with nothing of a run: reopen() fills it.
    static GameOverDialog* createUnfilled();
    explicit GameOverDialog(bool fillOnInit = true) : mFillOnInit(fillOnInit) {}
    bool init() override;
    void onEnter() override;

    void setOKListener(Listener listener);
    void setCancelListener(Listener listener);
    void setShareListener(Listener listener);
    // Called when the one-more revive video has rewarded the player.
    void setReviveListener(Listener listener) { mReviveListener = std::move(listener); }
    // A click on the star button plays the bonus video for `bonusStar` stars.
    void setBonusStarListener(int bonusStar);
    int getBonusStar() const { return mBonusStar; }

    void updateScore();
    void updateCoinsGet(bool animate);
    void updatePlayerModel();
    void handleRevive();
    void onWatchVideoForBonusStarDone();
    // Also drops the videos' late answers.
    void close() override;
    // Shown again for the run that just ended, as a new one would be: its figures, the choices
    // the videos allow now, no listeners and no bonus taken.
    bool reopen() override;

    eng::ui::Button* getOKButton() const { return mOKButton; }
    eng::ui::Button* getDoubleStarButton() const { return mDoubleStarButton; }
    eng::ui::Text* getScoreText() const { return mScoreText; }
    eng::ui::Text* getBestScoreText() const { return mBestScoreText; }
    eng::ui::Text* getCollectedCoinsText() const { return mCollectedCoinsText; }
    GameModel* getPlayerModel() const { return mPlayerModel; }

protected:
    void setupUI();
    // What depends on the run and on the videos: the rows offered, the figures, the dog.
    void fillForRun();
    // Remembers the layout closeUpRows changes, as the scene file has it, and puts it back.
    void keepLoadedLayout();
    void restoreLoadedLayout();
    // Closes up the rows of the choices that are not offered (the bonus stars' row of the upper
    // panel, the one-more-life row below the buttons), so the dialog has no holes.
    void closeUpRows(bool bonusRow, bool reviveRow);
    void onBackKey() override;
    void playBonusVideo();

    eng::ui::Button* mOKButton = nullptr;  // all in the scene file's tree
    eng::ui::Button* mCancelButton = nullptr;
    eng::ui::Button* mShareButton = nullptr;
    eng::ui::Button* mReviveButton = nullptr;
    eng::ui::Button* mDoubleStarButton = nullptr;
    eng::ui::Text* mScoreText = nullptr;
    eng::ui::Text* mBestScoreText = nullptr;
    eng::ui::Text* mCollectedCoinsText = nullptr;
    eng::Node* mPlayerModelNode = nullptr;
    GameModel* mPlayerModel = nullptr;  // a child of the model node
    std::string mPlayerModelCsb;        // the look it was built from
    eng::RefPtr<eng::FadeIn> mFadeIn;   // the panel's fade in, run at every show
    // The layout as loaded (see keepLoadedLayout).
    struct LoadedPlace {
        eng::Node* node;
        float y;
    };
    std::vector<LoadedPlace> mLoadedPlaces;
    eng::Size mLoadedPanelSize, mLoadedUpperSize, mLoadedLowerSize;
    float mLoadedBonusFontSize = 0.f;
    bool mFillOnInit = true;
    int mBonusStar = 0;
    bool mBonusTaken = false;
    bool mRevived = false;
    Listener mOKListener;
    Listener mCancelListener;
    Listener mShareListener;
    Listener mReviveListener;
};
