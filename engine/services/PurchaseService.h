// What the game needs of an in-app purchase service (Google Play billing on Android, the local test
// store on the desktop, a scripted store in tests).
//
// Contract for a backend:
//   - every listener call happens on the main thread (post to Director::performInMainThread);
//   - init() answers once with onInitialized(ok);
//   - refreshProducts() answers with onProductRequestSuccess (the store's products) or
//     onProductRequestFailure (a message for the log);
//   - purchase(name) answers with onSuccess, onFailure or onCanceled for that product, or not at
//     all (a store that never answers); a name the store does not sell is a failure;
//   - a completed purchase carries an order id and stays "owned" until consume(orderId) is called:
//     the game consumes only after the purchase's action has been applied and stored. Completed but
//     unconsumed purchases (the game was killed in between) are delivered again through onSuccess
//     after the next init(), once a listener is set, like real billing libraries do;
//   - setListener(nullptr) detaches; nothing is called on a detached listener.
#pragma once

#include <string>
#include <vector>

namespace eng {

struct StoreProduct {
    std::string name;  // the game's product name (the catalogue key), e.g. "starpack1"
    std::string id;    // the store's product id
    std::string title;
    std::string description;
    std::string priceText;  // localised price, e.g. "$0.99"
    std::string currencyCode;
    double priceValue = 0.0;
    bool consumable = true;

    // "name=... id=... type=Consumble|Non-Consume title=... description=... priceValue=... price=...
    // currencyCode=..." (the log's description of a store product)
    std::string describe() const;
};

class PurchaseListener {
public:
    virtual ~PurchaseListener() = default;
    virtual void onInitialized(bool ok) = 0;
    virtual void onProductRequestSuccess(const std::vector<StoreProduct>& products) = 0;
    virtual void onProductRequestFailure(const std::string& message) = 0;
    // A completed (paid) purchase; orderId identifies it for consume() and for delivering it once.
    virtual void onSuccess(const StoreProduct& product, const std::string& orderId) = 0;
    virtual void onFailure(const StoreProduct& product, const std::string& message) = 0;
    virtual void onCanceled(const StoreProduct& product) = 0;
};

class PurchaseService {
public:
    virtual ~PurchaseService() = default;
    virtual void setListener(PurchaseListener* listener) = 0;
    // Starts the service without any configuration of the game's.
    virtual void init() = 0;
    virtual void refreshProducts() = 0;
    virtual void purchase(const std::string& productName) = 0;
    // The purchase's action has been applied and stored: the store forgets the purchase.
    virtual void consume(const std::string& orderId) = 0;
};

}  // namespace eng
