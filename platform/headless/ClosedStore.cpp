/*
 * Refuses store requests through runAfterFrames, so the listener hears the answer after the
 * request has returned. mListener is read when the answer runs, so a listener set in between
 * receives it.
 */
#include "platform/headless/ClosedStore.h"

#include "engine/core/Log.h"
#include "platform/headless/HeadlessServices.h"

namespace eng {

void ClosedStore::init() {
    runAfterFrames(0, mAlive, [this] {
        if (mListener) mListener->onInitialized(false);
    });
}

void ClosedStore::refreshProducts() {
    runAfterFrames(0, mAlive, [this] {
        if (mListener) mListener->onProductRequestFailure(kClosedMessage);
    });
}

void ClosedStore::purchase(const std::string& productName) {
    ++mPurchaseRequests;
    ENG_LOGW("ClosedStore: %s not bought: %s", productName.c_str(), kClosedMessage);
    // productName is copied into the callback, as the caller's string may be gone when it runs.
    runAfterFrames(0, mAlive, [this, productName] {
        StoreProduct product;
        product.name = productName;
        if (mListener) mListener->onFailure(product, kClosedMessage);
    });
}

void ClosedStore::consume(const std::string& orderId) {
    ENG_LOGW("ClosedStore: nothing to consume (order %s)", orderId.c_str());
}

}  // namespace eng
