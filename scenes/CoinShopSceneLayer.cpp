#include "scenes/CoinShopSceneLayer.h"

eng::Scene* CoinShopSceneLayer::createScene() {
    CoinShopSceneLayer* layer = create();
    if (layer) layer->setIsDialogMode(false);
    return wrapInScene(layer);
}

CoinShopSceneLayer* CoinShopSceneLayer::create() {
    return eng::createNode<CoinShopSceneLayer>();
}

bool CoinShopSceneLayer::init() {
    if (!initWithSceneFile(kSceneFile)) return false;
    bindButton("backBtn", [this] { close(); });
    return true;
}
