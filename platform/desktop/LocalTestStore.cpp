/*
 * Plays the part of an app store on the desktop: purchase() shows a sheet, the pressed button
 * leads to answer(), and the listener hears the outcome. A payment is a ledger row in SQLite that
 * goes from 'paid' to 'consumed'. The row is written before onSuccess is posted, and
 * deliverPending() reports paid rows again after init() or a new listener until consume() marks
 * them, so a listener must expect the same order more than once. openLedger() stands before the
 * ledger's reads and writes and also brings orders over from databases that were moved aside.
 * Listener calls are posted to the main thread and dropped once mAlive has expired.
 */
#include "platform/desktop/LocalTestStore.h"

#include <unistd.h>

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

// kDecline also stands for purchases that could not go ahead: an unknown product, no sheet, or a
// payment that was not recorded.
enum Outcome { kBuy, kCancel, kDecline };

// SQLite does not hold columns to their declared types, so readPending() checks each value it
// takes from here.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS purchase_ledger ("
    " order_id TEXT PRIMARY KEY NOT NULL,"
    " product TEXT NOT NULL,"
    " state TEXT NOT NULL,"
    " paid_at INTEGER NOT NULL,"
    " consumed_at INTEGER)";

// Wall-clock time in whole seconds. Two payments can share a value, which is why the queries sort
// by rowid after paid_at.
long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Joins the seconds with 16 random hex digits, so purchases within one second still get different
// ids. order_id is the primary key: a repeated id would make the insert fail.
std::string newOrderId() {
    static std::mt19937_64 generator(std::random_device{}());
    char text[48];
    std::snprintf(text, sizeof text, "local-%lld-%016llx", nowSeconds(),
                  static_cast<unsigned long long>(generator()));
    return text;
}

}  // namespace

LocalTestStore::LocalTestStore(const std::string& dbPath) : mDbPath(dbPath) {}

// Closes the sheet first, since its callbacks capture this.
LocalTestStore::~LocalTestStore() {
    if (mSheet) mSheet->close();
    if (mDb) sqlite3_close(mDb);
}

bool LocalTestStore::openLedger() {
    KeyValueStore& store = KeyValueStore::instance();
    // A database moved aside since the ledger was opened took the connection's file with it: the
    // ledger opens again in the fresh one and fetches the orders that were waiting in the old.
    const bool inStore = mDbPath.empty();
    // A ledger at a path of its own stays open for good. One in the store is current while
    // mCarriedOver equals the number of files moved aside: with 1 handled and 2 listed, the
    // connection is closed, the new file opened and the second old one read.
    if (mDb && (!inStore || mCarriedOver == store.movedAside().size())) return true;
    if (mDb) {
        sqlite3_close(mDb);
        mDb = nullptr;
    }
    std::string path = mDbPath;
    if (inStore) {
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
        // A failed open can still leave a handle that needs closing. mCarriedOver has not moved,
        // so the next call tries the opening and the carrying over again.
        sqlite3_close(mDb);
        mDb = nullptr;
        return false;
    }
    sqlite3_busy_timeout(mDb, 2000);
    sqlite3_exec(mDb, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    char* error = nullptr;
    if (sqlite3_exec(mDb, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
        ENG_LOGE("LocalTestStore: cannot create the ledger: %s", error ? error : "?");
        // SQLite allocated this message, so it has to be released by sqlite3_free().
        sqlite3_free(error);
        sqlite3_close(mDb);
        mDb = nullptr;
        return false;
    }
    if (inStore) {
        const std::vector<std::string>& aside = store.movedAside();
        // Keeps the trailing slash: "/save/game.db" gives "/save/", so a file in "/save2/" does
        // not match. A path without a slash gives an empty dir, and then the names without a slash
        // match.
        const std::string dir = path.substr(0, path.rfind('/') + 1);
        // Comes after the table is created, because carryOverFrom() writes through mDb. Skipped
        // files are counted as well; otherwise the check at the top would reopen the ledger on
        // each call.
        for (; mCarriedOver < aside.size(); ++mCarriedOver) {
            // Only this save's own: a test may have pointed the store at another directory since.
            if (aside[mCarriedOver].compare(0, dir.size(), dir) == 0 &&
                aside[mCarriedOver].find('/', dir.size()) == std::string::npos)
                carryOverFrom(aside[mCarriedOver]);
        }
    }
    return true;
}

// A listener set after init() would have missed the waiting orders, so they are read and posted
// again.
void LocalTestStore::setListener(PurchaseListener* listener) {
    mListener = listener;
    if (mListener && mInitialised) deliverPending();
}

void LocalTestStore::init() {
    // A product list that is already loaded is kept.
    if (mProducts.empty()) mProducts = loadStoreFile();
    const bool ok = openLedger();
    std::weak_ptr<int> alive = mAlive;
    Director::instance().performInMainThread([this, alive, ok] {
        if (alive.expired()) return;
        // Set before the listener is told, and onInitialized comes before deliverPending(), so the
        // result of the start precedes the orders posted here. Without a ledger no orders are
        // delivered.
        mInitialised = ok;
        if (mListener) mListener->onInitialized(ok);
        if (ok) deliverPending();
    });
}

namespace {

// A ledger column that must hold a non-empty text: anything else (NULL, a number, a blob, a text
// with a NUL inside) is not ours to interpret.
bool readLedgerText(sqlite3_stmt* stmt, int column, std::string& out) {
    out.clear();
    // The type is asked before sqlite3_column_text(), which may convert the value and so hide what
    // was stored.
    if (sqlite3_column_type(stmt, column) != SQLITE_TEXT) return false;
    const unsigned char* text = sqlite3_column_text(stmt, column);
    if (!text) return false;
    // Takes the length from SQLite instead of stopping at the first NUL. A text of "ab", NUL, "c"
    // arrives with 4 bytes and is refused; read as a C string it would pass as "ab".
    out.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
    return !out.empty() && out.find('\0') == std::string::npos;
}

// Names the stored type for the log. When readLedgerText() has refused a column and this says
// "text", the text was empty or had a NUL inside.
const char* columnKind(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_NULL:
            return "null";
        case SQLITE_INTEGER:
            return "integer";
        case SQLITE_FLOAT:
            return "real";
        case SQLITE_BLOB:
            return "blob";
        default:
            return "text";
    }
}

}  // namespace

// Copies the paid, unconsumed orders of an old database into the current ledger. Needs mDb open
// with its table; a failure is logged and leaves the current ledger without any of them.
void LocalTestStore::carryOverFrom(const std::string& movedAside) {
    // Read-only: the moved-aside file stays as it was found, for whoever looks at it. Reading a
    // database with a WAL makes SQLite's shared-memory file beside it; that one goes again.
    const std::string shm = movedAside + "-shm";
    // Checked before the database is opened, since opening may create the file and it would then
    // seem to have been there already.
    const bool hadShm = ::access(shm.c_str(), F_OK) == 0;
    struct ShmCleanup {
        const std::string& path;
        bool keep;
        // Runs on each way out of the function. The returns come after sqlite3_close(old), so
        // SQLite has let go of the file by then.
        ~ShmCleanup() {
            if (!keep) ::unlink(path.c_str());
        }
    } cleanup{shm, hadShm};
    sqlite3* old = nullptr;
    if (sqlite3_open_v2(movedAside.c_str(), &old, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ENG_LOGE("LocalTestStore: cannot open %s to carry its orders over: %s", movedAside.c_str(),
                 old ? sqlite3_errmsg(old) : "?");
        sqlite3_close(old);
        return;
    }
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    if (sqlite3_prepare_v2(old,
                           "SELECT order_id, product, paid_at FROM purchase_ledger "
                           "WHERE state = 'paid' AND consumed_at IS NULL ORDER BY paid_at, rowid",
                           -1, &read, nullptr) != SQLITE_OK) {
        // Damaged past reading, or a save that never held a ledger: nothing can be carried.
        ENG_LOGW("LocalTestStore: no readable ledger in %s: %s", movedAside.c_str(), sqlite3_errmsg(old));
        sqlite3_close(old);
        return;
    }
    // OR IGNORE leaves an order that the new ledger already holds as it is, so one consumed there
    // does not turn back into a paid one.
    if (sqlite3_prepare_v2(mDb,
                           "INSERT OR IGNORE INTO purchase_ledger (order_id, product, state, paid_at) "
                           "VALUES (?1, ?2, 'paid', ?3)",
                           -1, &write, nullptr) != SQLITE_OK) {
        ENG_LOGE("LocalTestStore: cannot carry orders over: %s", sqlite3_errmsg(mDb));
        sqlite3_finalize(read);
        sqlite3_close(old);
        return;
    }
    // All carried orders go in together, or none.
    sqlite3_exec(mDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    int carried = 0, rc;
    bool failed = false;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        std::string order, product;
        if (!readLedgerText(read, 0, order) || !readLedgerText(read, 1, product)) continue;  // left there
        // A damaged time is no reason to lose a paid order; it is filed under the current time
        // instead.
        const long long paidAt =
            sqlite3_column_type(read, 2) == SQLITE_INTEGER ? sqlite3_column_int64(read, 2) : nowSeconds();
        sqlite3_bind_text(write, 1, order.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(write, 2, product.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(write, 3, paidAt);
        // Leaving the loop here keeps rc at SQLITE_ROW, which is how the check below tells a
        // failed write from a failed read.
        if (sqlite3_step(write) != SQLITE_DONE) {
            failed = true;
            break;
        }
        // An ignored insert changes no row, so orders that were already present are not counted.
        carried += sqlite3_changes(mDb) > 0;
        sqlite3_reset(write);
        sqlite3_clear_bindings(write);
    }
    // Rows read before the error are still committed below.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        ENG_LOGW("LocalTestStore: the ledger in %s could be read only in part: %s", movedAside.c_str(),
                 sqlite3_errmsg(old));
    // Statements are finalized first: sqlite3_close() refuses to close a connection that still has
    // some.
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    sqlite3_close(old);
    if (failed || sqlite3_exec(mDb, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ENG_LOGE("LocalTestStore: cannot carry the orders of %s over: %s", movedAside.c_str(),
                 sqlite3_errmsg(mDb));
        // A failed COMMIT can leave the transaction open, and later payments on mDb would then be
        // written inside it. The error is logged first, because this call replaces the message.
        sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    if (carried > 0)
        ENG_LOGW("LocalTestStore: carried %d paid, unconsumed orders over from %s", carried,
                 movedAside.c_str());
}

// Lists the orders still to be delivered, oldest payment first, each id once. An empty result can
// also mean that the ledger could not be opened or read.
std::vector<LocalTestStore::PendingOrder> LocalTestStore::readPending() {
    std::vector<PendingOrder> orders;
    if (!openLedger()) return orders;
    sqlite3_stmt* stmt = nullptr;
    // Fetches all rows, not just the paid ones, so that rows with a damaged state are noticed and
    // logged.
    if (sqlite3_prepare_v2(
            mDb, "SELECT rowid, order_id, product, state FROM purchase_ledger ORDER BY paid_at, rowid", -1,
            &stmt, nullptr) != SQLITE_OK) {
        ENG_LOGE("LocalTestStore: cannot read the ledger: %s", sqlite3_errmsg(mDb));
        return orders;
    }
    // Orders whose readable rows name different products: which one was paid for is not known.
    std::vector<std::string> conflicting;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const long long row = sqlite3_column_int64(stmt, 0);
        std::string order, product, state;
        const bool stateOk = readLedgerText(stmt, 3, state);
        // Tested before the other columns: a consumed order is finished, and damage elsewhere in
        // its row does not matter.
        if (stateOk && state == "consumed") continue;
        const bool orderOk = readLedgerText(stmt, 1, order);
        const bool productOk = readLedgerText(stmt, 2, product);
        if (!orderOk || !productOk || !stateOk || state != "paid") {
            ENG_LOGE(
                "LocalTestStore: ledger row %lld is not readable (order %s, product %s, state %s); left "
                "alone",
                row, orderOk ? order.c_str() : columnKind(stmt, 1), productOk ? "text" : columnKind(stmt, 2),
                stateOk ? state.c_str() : columnKind(stmt, 3));
            continue;
        }
        // The primary key normally rules out a repeated order, but a damaged database can hold
        // one. The first row stays in the list and later ones are checked against its product.
        bool seen = false;
        for (const PendingOrder& known : orders) {
            if (known.order != order) continue;
            seen = true;
            if (known.product != product) conflicting.push_back(order);
        }
        if (seen) {
            ENG_LOGW("LocalTestStore: the ledger holds order %s more than once (row %lld)", order.c_str(),
                     row);
            continue;
        }
        orders.push_back({order, product});
    }
    // The orders read before the error are still returned.
    if (rc != SQLITE_DONE) ENG_LOGE("LocalTestStore: cannot read the ledger: %s", sqlite3_errmsg(mDb));
    sqlite3_finalize(stmt);
    // Conflicting orders are removed after the whole table is read. With rows A/gems, A/coins,
    // A/gems, removing A at the second row would let the third one add it again.
    for (const std::string& order : conflicting) {
        ENG_LOGE("LocalTestStore: the ledger names more than one product for order %s; left alone",
                 order.c_str());
        for (auto it = orders.begin(); it != orders.end();)
            it = it->order == order ? orders.erase(it) : it + 1;
    }
    return orders;
}

std::vector<std::string> LocalTestStore::pendingOrders() {
    std::vector<std::string> ids;
    for (const PendingOrder& pending : readPending()) ids.push_back(pending.order);
    return ids;
}

// Leaves the ledger untouched, so an order that is not consumed is delivered again the next time.
void LocalTestStore::deliverPending() {
    for (const PendingOrder& pending : readPending()) {
        ENG_LOGI("LocalTestStore: delivering the unconsumed order %s (%s) again", pending.order.c_str(),
                 pending.product.c_str());
        std::weak_ptr<int> alive = mAlive;
        Director::instance().performInMainThread([this, alive, pending] {
            if (alive.expired() || !mListener) return;
            StoreProduct product;
            // A product that is no longer in the store file is still delivered, with its name set
            // and the other fields at their defaults: it has been paid for.
            if (const StoreProduct* known = find(pending.product)) product = *known;
            product.name = pending.product;
            mListener->onSuccess(product, pending.order);
        });
    }
}

// The pointer leads into mProducts and holds while that list is unchanged, so what goes into a
// posted function is copied.
const StoreProduct* LocalTestStore::find(const std::string& name) const {
    for (const StoreProduct& p : mProducts)
        if (p.name == name) return &p;
    return nullptr;
}

void LocalTestStore::refreshProducts() {
    // Loads just when the list is empty. A failed load is thus tried again, while a loaded list is
    // reported without reading the file anew.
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
        // answer() looks the product up again, does not find it and reports "unknown product"
        // instead of a declined payment.
        answer(productName, kDecline);
        return;
    }
    if (mSheet) {
        // One sheet at a time: a second purchase while one is open is refused.
        StoreProduct other = *product;
        // Answered here and not through answer(), for the sake of its own message. The open sheet
        // and mSheetProduct stay as they are.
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
    // Kept apart from the sheet, because the press functions close the sheet before they answer
    // for this product.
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
        // Cleared at once so that the next purchase() is not refused. The cancel follows from a
        // posted function and is dropped if the store has gone by then.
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

// The first press closes the sheet, so another press on it stops at this check and one sheet gives
// one answer. Closing before answering also lets the code that answer() calls start a new
// purchase.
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

// Turns an outcome into one listener call. For kBuy the ledger decides: the success is reported if
// the row was stored, otherwise the purchase becomes a decline.
void LocalTestStore::answer(const std::string& productName, int outcome) {
    StoreProduct product;
    if (const StoreProduct* known = find(productName)) product = *known;
    // Set even when the product was not found, so the listener can tell which request is being
    // answered.
    product.name = productName;
    std::string order;
    if (outcome == kBuy) {
        // Paid: recorded before anyone hears of it, so a crash from here on loses nothing.
        order = newOrderId();
        sqlite3_stmt* stmt = nullptr;
        // If openLedger() fails, the prepare is skipped and stmt stays null, which
        // sqlite3_finalize() accepts.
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
            // Reporting success without a row would leave an order that could be neither delivered
            // again nor consumed.
            outcome = kDecline;
        } else if (mAfterPayment) {
            mAfterPayment(order);
        }
    }
    std::weak_ptr<int> alive = mAlive;
    Director::instance().performInMainThread([this, alive, product, order, outcome] {
        // A success with no listener to hear it is not lost: the row stays 'paid', and
        // deliverPending() picks it up later.
        if (alive.expired() || !mListener) return;
        if (outcome == kBuy)
            mListener->onSuccess(product, order);
        else if (outcome == kCancel)
            mListener->onCanceled(product);
        else
            mListener->onFailure(product, find(product.name) ? "Payment declined" : "unknown product");
    });
}

// Marks a paid order as used up, which ends its repeated delivery. The mBeforeConsume hook runs
// first, even if the ledger then cannot be opened.
void LocalTestStore::consume(const std::string& orderId) {
    if (mBeforeConsume) mBeforeConsume(orderId);
    if (!openLedger()) return;
    sqlite3_stmt* stmt = nullptr;
    // The state test makes a second call for the same order change no row, so it ends in the "was
    // not owned" warning and the first consumed_at stays. A row without a product text is left as
    // it is, as in readPending().
    if (sqlite3_prepare_v2(
            mDb,
            "UPDATE purchase_ledger SET state = 'consumed', consumed_at = ?2 "
            "WHERE order_id = ?1 AND state = 'paid' AND typeof(product) = 'text' AND product <> ''",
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
