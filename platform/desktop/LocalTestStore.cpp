#include "platform/desktop/LocalTestStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "platform/desktop/DesktopOverlay.h"
#include "platform/headless/StoreFile.h"

namespace eng {

namespace {

enum Outcome { kBuy, kCancel, kDecline };

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS purchase_ledger ("
    " order_id TEXT PRIMARY KEY NOT NULL,"
    " product TEXT NOT NULL,"
    " state TEXT NOT NULL,"
    " paid_at INTEGER NOT NULL,"
    " consumed_at INTEGER)";

long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string newOrderId() {
    static std::mt19937_64 generator(std::random_device{}());
    char text[48];
    std::snprintf(text, sizeof text, "local-%lld-%016llx", nowSeconds(),
                  static_cast<unsigned long long>(generator()));
    return text;
}

}  // namespace

LocalTestStore::LocalTestStore(const std::string& dbPath) : mDbPath(dbPath) {}

LocalTestStore::~LocalTestStore() {
    if (mSheet) mSheet->close();
    if (mDb) sqlite3_close(mDb);
}

bool LocalTestStore::openLedger() {
    if (mDb) return true;
    std::string path = mDbPath;
    if (path.empty()) {
        KeyValueStore& store = KeyValueStore::instance();
        if (!store.isAvailable()) {
            ENG_LOGE("LocalTestStore: the key-value store is not available; no ledger");
            return false;
        }
        path = store.databasePath();
    }
    if (sqlite3_open_v2(path.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        ENG_LOGE("LocalTestStore: cannot open the ledger %s: %s", path.c_str(),
                 mDb ? sqlite3_errmsg(mDb) : "?");
        sqlite3_close(mDb);
        mDb = nullptr;
        return false;
    }
    sqlite3_busy_timeout(mDb, 2000);
    sqlite3_exec(mDb, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    char* error = nullptr;
    if (sqlite3_exec(mDb, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
        ENG_LOGE("LocalTestStore: cannot create the ledger: %s", error ? error : "?");
        sqlite3_free(error);
        sqlite3_close(mDb);
        mDb = nullptr;
        return false;
    }
    return true;
}

void LocalTestStore::setListener(PurchaseListener* listener) {
    mListener = listener;
    if (mListener && mInitialised) deliverPending();
}

void LocalTestStore::init() {
    if (mProducts.empty()) mProducts = loadStoreFile();
    const bool ok = openLedger();
    std::weak_ptr<int> alive = mAlive;
    Director::instance().performInMainThread([this, alive, ok] {
        if (alive.expired()) return;
        mInitialised = ok;
        if (mListener) mListener->onInitialized(ok);
        if (ok) deliverPending();
    });
}

std::vector<std::string> LocalTestStore::pendingOrders() {
    std::vector<std::string> orders;
    if (!openLedger()) return orders;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(mDb,
                           "SELECT order_id, product, state FROM purchase_ledger ORDER BY paid_at, rowid", -1,
                           &stmt, nullptr) != SQLITE_OK) {
        ENG_LOGE("LocalTestStore: cannot read the ledger: %s", sqlite3_errmsg(mDb));
        return orders;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* order = sqlite3_column_text(stmt, 0);
        const unsigned char* product = sqlite3_column_text(stmt, 1);
        const unsigned char* state = sqlite3_column_text(stmt, 2);
        std::string stateText = state ? reinterpret_cast<const char*>(state) : "";
        if (stateText == "consumed") continue;
        if (!order || !product || !*order || !*product || stateText != "paid") {
            ENG_LOGE("LocalTestStore: ledger row %s is not readable (state=%s); left alone",
                     order ? reinterpret_cast<const char*>(order) : "?", stateText.c_str());
            continue;
        }
        orders.emplace_back(reinterpret_cast<const char*>(order));
    }
    sqlite3_finalize(stmt);
    return orders;
}

void LocalTestStore::deliverPending() {
    if (!openLedger()) return;
    for (const std::string& order : pendingOrders()) {
        sqlite3_stmt* stmt = nullptr;
        std::string productName;
        if (sqlite3_prepare_v2(mDb, "SELECT product FROM purchase_ledger WHERE order_id = ?1", -1, &stmt,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, order.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW)
                productName = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
        ENG_LOGI("LocalTestStore: delivering the unconsumed order %s (%s) again", order.c_str(),
                 productName.c_str());
        std::weak_ptr<int> alive = mAlive;
        Director::instance().performInMainThread([this, alive, order, productName] {
            if (alive.expired() || !mListener) return;
            StoreProduct product;
            if (const StoreProduct* known = find(productName)) product = *known;
            product.name = productName;
            mListener->onSuccess(product, order);
        });
    }
}

const StoreProduct* LocalTestStore::find(const std::string& name) const {
    for (const StoreProduct& p : mProducts)
        if (p.name == name) return &p;
    return nullptr;
}

void LocalTestStore::refreshProducts() {
    if (mProducts.empty()) mProducts = loadStoreFile();
    std::weak_ptr<int> alive = mAlive;
    Director::instance().performInMainThread([this, alive] {
        if (alive.expired() || !mListener) return;
        if (mProducts.empty())
            mListener->onProductRequestFailure("the local store has no products (json/store.json)");
        else
            mListener->onProductRequestSuccess(mProducts);
    });
}

void LocalTestStore::purchase(const std::string& productName) {
    const StoreProduct* product = find(productName);
    if (!product) {
        answer(productName, kDecline);
        return;
    }
    if (mSheet) {
        // One sheet at a time: a second purchase while one is open is refused.
        StoreProduct other = *product;
        std::weak_ptr<int> alive = mAlive;
        Director::instance().performInMainThread([this, alive, other] {
            if (!alive.expired() && mListener) mListener->onFailure(other, "another purchase is in progress");
        });
        return;
    }
    DesktopOverlay* sheet = DesktopOverlay::open(kSheetName, Size(280.f, 240.f));
    if (!sheet) {
        answer(productName, kDecline);
        return;
    }
    mSheet = sheet;
    mSheetProduct = productName;
    sheet->addText("storeHeadText", "Local test store", 14.f, Vec2(140.f, 214.f), Color3B(180, 190, 220));
    sheet->addText("storeProductText", product->title, 24.f, Vec2(140.f, 172.f), Color3B(255, 214, 102),
                   260.f);
    sheet->addText("storeDescriptionText", product->description, 14.f, Vec2(140.f, 140.f), Color3B::WHITE,
                   260.f);
    sheet->addText("storePriceText", product->priceText, 22.f, Vec2(140.f, 110.f), Color3B::WHITE);
    sheet->addButton(
        "storeBuyButton", "Buy", "guiImage/btn_wide_green.png", Vec2(76.f, 62.f), [this] { pressBuy(); },
        0.75f);
    sheet->addButton(
        "storeCancelButton", "Cancel", "guiImage/btn_wide_grey.png", Vec2(204.f, 62.f),
        [this] { pressCancel(); }, 0.75f);
    // A failed payment, for trying the shop's failure path.
    sheet->addButton(
        "storeDeclineButton", "Decline", "guiImage/btn_wide_orange.png", Vec2(140.f, 22.f),
        [this] { pressDecline(); }, 0.55f, 24.f);
    sheet->onBack = [this] { pressCancel(); };
    // The game left the screen under the sheet: the purchase is cancelled.
    sheet->onGone = [this] {
        mSheet = nullptr;
        std::weak_ptr<int> alive = mAlive;
        Director::instance().performInMainThread([this, alive] {
            if (!alive.expired()) answer(mSheetProduct, kCancel);
        });
    };
}

bool LocalTestStore::isSheetOpen() const {
    return mSheet && !mSheet->isClosed();
}

void LocalTestStore::closeSheet() {
    if (mSheet) mSheet->close();
    mSheet = nullptr;
}

void LocalTestStore::pressBuy() {
    if (!isSheetOpen()) return;
    closeSheet();
    answer(mSheetProduct, kBuy);
}

void LocalTestStore::pressCancel() {
    if (!isSheetOpen()) return;
    closeSheet();
    answer(mSheetProduct, kCancel);
}

void LocalTestStore::pressDecline() {
    if (!isSheetOpen()) return;
    closeSheet();
    answer(mSheetProduct, kDecline);
}

void LocalTestStore::answer(const std::string& productName, int outcome) {
    StoreProduct product;
    if (const StoreProduct* known = find(productName)) product = *known;
    product.name = productName;
    std::string order;
    if (outcome == kBuy) {
        // Paid: recorded before anyone hears of it, so a crash from here on loses nothing.
        order = newOrderId();
        sqlite3_stmt* stmt = nullptr;
        bool recorded = openLedger() &&
                        sqlite3_prepare_v2(mDb,
                                           "INSERT INTO purchase_ledger (order_id, product, state, paid_at) "
                                           "VALUES (?1, ?2, 'paid', ?3)",
                                           -1, &stmt, nullptr) == SQLITE_OK;
        if (recorded) {
            sqlite3_bind_text(stmt, 1, order.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, productName.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt, 3, nowSeconds());
            recorded = sqlite3_step(stmt) == SQLITE_DONE;
        }
        sqlite3_finalize(stmt);
        if (!recorded) {
            ENG_LOGE("LocalTestStore: cannot record the payment: %s",
                     mDb ? sqlite3_errmsg(mDb) : "no ledger");
            outcome = kDecline;
        } else if (mAfterPayment) {
            mAfterPayment(order);
        }
    }
    std::weak_ptr<int> alive = mAlive;
    Director::instance().performInMainThread([this, alive, product, order, outcome] {
        if (alive.expired() || !mListener) return;
        if (outcome == kBuy)
            mListener->onSuccess(product, order);
        else if (outcome == kCancel)
            mListener->onCanceled(product);
        else
            mListener->onFailure(product, find(product.name) ? "Payment declined" : "unknown product");
    });
}

void LocalTestStore::consume(const std::string& orderId) {
    if (mBeforeConsume) mBeforeConsume(orderId);
    if (!openLedger()) return;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(mDb,
                           "UPDATE purchase_ledger SET state = 'consumed', consumed_at = ?2 "
                           "WHERE order_id = ?1 AND state = 'paid'",
                           -1, &stmt, nullptr) != SQLITE_OK) {
        ENG_LOGE("LocalTestStore: cannot consume %s: %s", orderId.c_str(), sqlite3_errmsg(mDb));
        return;
    }
    sqlite3_bind_text(stmt, 1, orderId.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(stmt, 2, nowSeconds());
    if (sqlite3_step(stmt) != SQLITE_DONE)
        ENG_LOGE("LocalTestStore: cannot consume %s: %s", orderId.c_str(), sqlite3_errmsg(mDb));
    else if (sqlite3_changes(mDb) == 0)
        ENG_LOGW("LocalTestStore: order %s was not owned", orderId.c_str());
    sqlite3_finalize(stmt);
}

}  // namespace eng
