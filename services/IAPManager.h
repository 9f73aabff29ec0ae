// The star shop's bridge to the purchase service (engine/services/PurchaseService.h): holds the
// product catalogue ("json/product.json"), merges in what the store reports, starts purchases,
// turns a completed purchase into its action ("addStar:500" adds 500 stars), reports every outcome
// to the shop through two callbacks, and logs sales to analytics.
//
// A completed purchase is applied exactly once: its action and a mark of its order id are stored
// together in one transaction of the key-value store, and only then is the purchase consumed at
// the store. An order delivered again (the game was killed before consuming it) finds its mark and
// is only consumed, never granted twice.
//
// Callbacks are single slots kept until replaced: a screen that installs them must clear them
// (setPurchaseCallback(nullptr)) when it goes away; an outcome with no callback is only logged.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/services/PurchaseService.h"
#include "services/GameProduct.h"

enum IAPStatusCode : int {
    IAPStatusSuccess = 0,
    IAPStatusCancelled = 1,
    IAPStatusFailed = -1,
    IAPStatusActionFailed = -4,
    IAPStatusUnavailable = -5,
};

// "success", "Fail to purchase", "Fail to proceed the action.", otherwise "statusCode %d".
std::string getStatusCodeString(int code);

class IAPManager : public eng::PurchaseListener {
public:
    using ProductInfoCallback = std::function<void(IAPStatusCode, const std::string&)>;
    using PurchaseCallback = std::function<void(GameProduct*, IAPStatusCode, const std::string&)>;

    static constexpr const char* kProductFile = "json/product.json";
    static constexpr const char* kUnavailableMessage = "Sorry, shop\nis not\navailable now.";
    // Key-value store keys "iap_order_<order id>" mark orders whose action was applied.
    static constexpr const char* kAppliedOrderPrefix = "iap_order_";

    // Registers itself as the purchase service's listener.
    IAPManager();
    ~IAPManager() override;
    IAPManager(const IAPManager&) = delete;
    IAPManager& operator=(const IAPManager&) = delete;

    void setup();
    void loadProductList();
    // Parses a catalogue text; false (list unchanged) when it is not a JSON array.
    bool loadProductListFromString(const std::string& text);

    eng::RefVector<GameProduct*> getProductArray() const { return mProducts; }
    GameProduct* getGameProductByName(const std::string& name) const;

    bool isReady() const { return mReady; }
    bool isAvailable() const { return mReady && mAvailable; }

    void updateProductInfo();
    void setUpdateProductCallback(ProductInfoCallback fn) { mProductInfoCallback = std::move(fn); }
    void setPurchaseCallback(PurchaseCallback fn) { mPurchaseCallback = std::move(fn); }

    int purchase(const std::string& name);

    // --- listener of the purchase service
    void onInitialized(bool ok) override;
    void onProductRequestSuccess(const std::vector<eng::StoreProduct>& products) override;
    void onProductRequestFailure(const std::string& message) override;
    void onSuccess(const eng::StoreProduct& product, const std::string& orderId) override;
    void onFailure(const eng::StoreProduct& product, const std::string& message) override;
    void onCanceled(const eng::StoreProduct& product) override;

    // 0 when the action ran, -4 for an unknown verb.
    int executionAction(const std::string& action);
    int handleAddStar(const std::string& amount);
    void callbackPurchase(GameProduct* product, IAPStatusCode code, const std::string& message);
    void logAnalytics(GameProduct* product);

    // One catalogue entry from a JSON object; nullptr (with a log line) when a member is missing.
    static GameProduct* generateSingleProductFromJSON(const void* jsonValue);

private:
    ProductInfoCallback mProductInfoCallback;
    PurchaseCallback mPurchaseCallback;
    eng::RefVector<GameProduct*> mProducts;
    bool mReady = false;
    bool mAvailable = true;
};
