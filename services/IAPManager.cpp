/*
 * Loads the star shop's catalogue from JSON, fills in store data matched by product name, and
 * turns purchase results into stars and callbacks. Requests go out through updateProductInfo and
 * purchase; answers come back through the listener methods, for which the constructor registers
 * this object. The catalogue has to be loaded before the store answers, because store products
 * with no catalogue entry are skipped, and a completed purchase without one grants nothing.
 * Granting runs inside a key-value store transaction, and the order is consumed after that has
 * succeeded.
 */
#include "services/IAPManager.h"

#include <rapidjson/document.h>

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"
#include "engine/services/Services.h"
#include "progression/GameManager.h"
#include "progression/UserGameData.h"
#include "services/Analytics.h"
#include "util/StringHelper.h"

// Codes without a text of their own show their number: IAPStatusCancelled gives "statusCode 1".
std::string getStatusCodeString(int code) {
    switch (code) {
        case IAPStatusSuccess:
            return "success";
        case IAPStatusFailed:
            return "Fail to purchase";
        case IAPStatusActionFailed:
            return "Fail to proceed the action.";
        default: {
            char text[32];
            std::snprintf(text, sizeof text, "statusCode %d", code);
            return text;
        }
    }
}

IAPManager::IAPManager() {
    if (eng::PurchaseService* service = eng::Services::instance().purchase()) service->setListener(this);
}

IAPManager::~IAPManager() {
    // The service outlives no reference to this object: clearing the listener keeps later store
    // reports from reaching a destroyed manager.
    if (eng::PurchaseService* service = eng::Services::instance().purchase()) service->setListener(nullptr);
}

void IAPManager::setup() {
    loadProductList();
}

void IAPManager::loadProductList() {
    std::string text = eng::FileUtils::instance().getStringFromFile(kProductFile);
    if (text.empty()) {
        ENG_LOGE("IAPManager::loadProductList: cannot read %s", kProductFile);
        return;
    }
    loadProductListFromString(text);
}

bool IAPManager::loadProductListFromString(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) {
        ENG_LOGE("IAPManager::loadProductList: parse error %d at %zu", static_cast<int>(doc.GetParseError()),
                 doc.GetErrorOffset());
        return false;
    }
    if (!doc.IsArray()) {
        ENG_LOGE("IAPManager::loadProductList: %s is not an array", kProductFile);
        return false;
    }
    // Cleared after both checks, so a bad text leaves the old catalogue in use. The new entries
    // start without price, id or readiness until the next store report.
    mProducts.clear();
    for (const rapidjson::Value& element : doc.GetArray()) {
        // A faulty entry is left out and the rest still load.
        if (GameProduct* product = generateSingleProductFromJSON(&element)) mProducts.pushBack(product);
    }
    return true;
}

GameProduct* IAPManager::generateSingleProductFromJSON(const void* jsonValue) {
    const auto& value = *static_cast<const rapidjson::Value*>(jsonValue);
    if (!value.IsObject()) {
        ENG_LOGE("IAPManager: a product is not an object; skipped");
        return nullptr;
    }
    static const char* const kTexts[] = {"key", "displayName", "displayTag", "action"};
    // All four texts are checked before any is read, because rapidjson's operator[] and GetString
    // require the member to exist and be a string. The income error below relies on this when it
    // prints "key".
    for (const char* name : kTexts) {
        auto it = value.FindMember(name);
        if (it == value.MemberEnd() || !it->value.IsString()) {
            ENG_LOGE("IAPManager: a product lacks the text \"%s\"; skipped", name);
            return nullptr;
        }
    }
    auto income = value.FindMember("income.android");
    if (income == value.MemberEnd() || !income->value.IsNumber()) {
        ENG_LOGE("IAPManager: product %s lacks the number \"income.android\"; skipped",
                 value["key"].GetString());
        return nullptr;
    }
    GameProduct* product = GameProduct::create();
    product->setName(value["key"].GetString());
    product->setDisplayName(value["displayName"].GetString());
    product->setDisplayTag(value["displayTag"].GetString());
    product->setAction(value["action"].GetString());
    product->setIncome(static_cast<float>(income->value.GetDouble()));
    return product;
}

// Gives the first match; the loader does not reject duplicate names, so a second entry of the same
// name is never found here.
GameProduct* IAPManager::getGameProductByName(const std::string& name) const {
    for (GameProduct* product : mProducts)
        if (product->getName() == name) return product;
    return nullptr;
}

void IAPManager::updateProductInfo() {
    eng::PurchaseService* service = eng::Services::instance().purchase();
    if (!service) {
        ENG_LOGW("IAPManager::updateProductInfo: no purchase service");
        // Reports through the usual failure path, so the shop's callback runs before this method
        // returns.
        onProductRequestFailure("no purchase service");
        return;
    }
    service->refreshProducts();
}

// The return value is 0 in both cases; the outcome arrives through the purchase callback. Without
// a service that callback runs before this returns, with a null product if the name is not in the
// catalogue.
int IAPManager::purchase(const std::string& name) {
    eng::PurchaseService* service = eng::Services::instance().purchase();
    if (!service) {
        ENG_LOGW("IAPManager::purchase: no purchase service");
        callbackPurchase(getGameProductByName(name), IAPStatusFailed, "");
        return 0;
    }
    service->purchase(name);
    return 0;
}

void IAPManager::onInitialized(bool ok) {
    ENG_LOGD("IAP: initialization. status=%d", ok ? 1 : 0);
}

void IAPManager::onProductRequestSuccess(const std::vector<eng::StoreProduct>& products) {
    ENG_LOGD("Product Request Success");
    int index = 0;
    for (const eng::StoreProduct& storeProduct : products) {
        ENG_LOGD("product %d: %s", index++, storeProduct.describe().c_str());
        GameProduct* product = getGameProductByName(storeProduct.name);
        // Products the store knows but the catalogue lacks are logged and otherwise ignored.
        if (!product) continue;
        product->setDisplayPrice(storeProduct.priceText);
        product->setIsConsumable(storeProduct.consumable);
        product->setProductID(storeProduct.id);
        product->setIsReady(true);
    }
    // Set once the store has answered, even if no product matched; a later failed request does not
    // reset it.
    mReady = true;
    if (mProductInfoCallback) mProductInfoCallback(IAPStatusSuccess, "success");
}

void IAPManager::onProductRequestFailure(const std::string& message) {
    ENG_LOGW("Product Request Failure: msg=%s", message.c_str());
    // The service's message goes to the log alone; the shop gets the fixed text meant for the
    // player.
    if (mProductInfoCallback) mProductInfoCallback(IAPStatusUnavailable, kUnavailableMessage);
}

void IAPManager::onSuccess(const eng::StoreProduct& storeProduct, const std::string& orderId) {
    ENG_LOGI("IAP: onSuccess: product=%s", storeProduct.describe().c_str());
    eng::PurchaseService* service = eng::Services::instance().purchase();
    // Held by reference for the whole method, since the purchase callback runs before logAnalytics
    // uses the product again.
    eng::RefPtr<GameProduct> product = getGameProductByName(storeProduct.name);
    eng::KeyValueStore* store = eng::KeyValueStore::shared();
    // Order "A1" gives the key "iap_order_A1". An empty id would give the bare prefix, shared by
    // all such orders, so the lookup below skips it and the grant is refused further down.
    const std::string mark = kAppliedOrderPrefix + orderId;

    // Comes before the catalogue check, so an applied order is finished even if its product has
    // since left the catalogue. Neither the purchase callback nor analytics runs on this path.
    if (!orderId.empty() && store && store->hasKey(mark)) {
        // Applied before the game was stopped, not consumed yet: only finish it at the store.
        ENG_LOGI("IAP: order %s was applied before; consumed without granting again", orderId.c_str());
        if (service) service->consume(orderId);
        return;
    }
    if (!product) {
        // Nothing to grant; consumed so that it is not delivered forever.
        ENG_LOGE("IAP: onSuccess: product %s is not in the catalogue", storeProduct.name.c_str());
        if (service && !orderId.empty()) service->consume(orderId);
        callbackPurchase(nullptr, IAPStatusActionFailed, "");
        return;
    }

    if (!store || orderId.empty()) {
        // Exactly once needs both the order's id and a place for its mark: without them a store
        // that delivers the purchase again would have it granted again. The order stays at the store
        // and is delivered again once it can be applied.
        ENG_LOGE("IAP: onSuccess: %s; %s not granted",
                 orderId.empty() ? "the purchase has no order id" : "the saved data is not available",
                 storeProduct.name.c_str());
        callbackPurchase(product.get(), IAPStatusFailed, "");
        return;
    }

    int status = IAPStatusActionFailed;
    UserGameData* data = GameManager::instance()->getUserData();
    // Taken before the action to tell whether it changed the balance. With 200 stars,
    // "addStar:500" makes 700, and the store must then read 700 too; a missing key reads as -1 and
    // does not match, so the transaction returns false.
    const int coinsBefore = data->getTotalCoin();
    const bool stored = store->runInTransaction([&] {
        status = executionAction(product->getAction());
        // A changed balance must really be in the transaction: a failed write was only logged.
        if (data->getTotalCoin() != coinsBefore &&
            store->getIntegerForKey(UserGameData::kKeyTotalCoin, -1) != data->getTotalCoin())
            return false;
        // The mark goes with the action's writes: both or neither survive a crash.
        return store->setIntegerForKey(mark, 1);
    });
    if (!stored) {
        // The action's writes were rolled back: undo it in memory too, keep the order at the store
        // (it is delivered again at the next start).
        // The balance applies changes to the stored value, which the rollback has put back:
        // adding nothing takes it over again (subtracting the stars here would take them twice).
        data->addCoin(0);
        ENG_LOGE("IAP: onSuccess: order %s could not be stored; kept at the store", orderId.c_str());
        callbackPurchase(product.get(), IAPStatusFailed, "");
        return;
    }
    // Must stay after the transaction: consumed earlier, an order whose grant failed to be stored
    // would not be delivered again.
    if (service) service->consume(orderId);

    std::string message = status == IAPStatusSuccess ? "success" : getStatusCodeString(status);
    callbackPurchase(product.get(), static_cast<IAPStatusCode>(status), message);
    logAnalytics(product.get());
}

void IAPManager::onFailure(const eng::StoreProduct& storeProduct, const std::string& message) {
    ENG_LOGI("IAP: onFailure: msg=%s product=%s ", message.c_str(), storeProduct.describe().c_str());
    callbackPurchase(getGameProductByName(storeProduct.name), IAPStatusFailed, message);
}

void IAPManager::onCanceled(const eng::StoreProduct& storeProduct) {
    ENG_LOGI("IAP: onCanceled: product=%s ", storeProduct.describe().c_str());
    callbackPurchase(getGameProductByName(storeProduct.name), IAPStatusCancelled, "cancelled");
}

// Splits "verb:argument" and drops whatever follows a second colon: "addStar:500:x" gives the verb
// "addStar" and the argument "500". Without a colon the whole text is the verb and the argument is
// empty. A new verb belongs here, and its writes must go to the same key-value store to be rolled
// back with the order's mark.
int IAPManager::executionAction(const std::string& action) {
    size_t colon = action.find(':');
    std::string verb = action.substr(0, colon);
    std::string argument = colon == std::string::npos ? std::string() : action.substr(colon + 1);
    if (size_t next = argument.find(':'); next != std::string::npos) argument = argument.substr(0, next);
    if (verb == "addStar") return handleAddStar(argument);
    ENG_LOGE("IAPManager::executionAction: unknown action %s", action.c_str());
    return IAPStatusActionFailed;
}

int IAPManager::handleAddStar(const std::string& amount) {
    // When called from onSuccess this runs inside the open transaction, so the new balance is
    // stored together with the order's mark.
    GameManager::instance()->getUserData()->addCoin(kelvane::StringHelper::parseInt(amount));
    return IAPStatusSuccess;
}

// An empty message is replaced by the code's own text, so IAPStatusFailed with "" arrives as "Fail
// to purchase". The product may be null, and callbacks must allow for that.
void IAPManager::callbackPurchase(GameProduct* product, IAPStatusCode code, const std::string& message) {
    if (!mPurchaseCallback) return;
    // The callback may replace itself; call a copy.
    PurchaseCallback callback = mPurchaseCallback;
    callback(product, code, message.empty() ? getStatusCodeString(code) : message);
}

void IAPManager::logAnalytics(GameProduct* product) {
    if (!product) {
        ENG_LOGW("logAnalytics: product is null");
        return;
    }
    Analytics::instance()->logPayment(product->getName(), product->getIncome());
    // Read from the display name, while the stars granted come from the action text, so the two
    // catalogue fields have to agree. It is 0 until the store has reported the product as
    // consumable, and then no star event is logged.
    int stars = product->getStarsAmount();
    if (stars >= 1)
        Analytics::instance()->logEvent(Analytics::Category::CollectStar, Analytics::Action::FromAppstore, "",
                                        stars);
}
