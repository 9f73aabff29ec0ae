/*
 * Queues finished runs in the key-value store, sends them signed to a ranking server one at a
 * time, and shows the server's board on an overlay card, or this machine's own scores when the
 * server does not answer properly. Starting up, a finished run, a new name, a retry timer and a
 * settled answer all lead to pump(), which picks the next request from what is stored; mSending
 * and mRetryDue hold it back while a request or a wait is under way. Queue, name and identity live
 * in the store, so unsent work resumes at the next start(). Fetching a board takes a separate path
 * of two plain GETs and does not wait for the queue.
 */
#include "platform/desktop/OnlineLeaderboard.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/DisplayName.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/io/KeyValueStore.h"
#include "engine/nodes/LayerColor.h"
#include "engine/services/Services.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"

namespace eng {

namespace {

constexpr const char* kIdKey = "online.playerId";
constexpr const char* kSecretKey = "online.secret";
// While this is false, requests from pump() carry the secret so that the server can register the
// player.
constexpr const char* kRegisteredKey = "online.registered";
constexpr const char* kNameKey = "online.name";
constexpr const char* kNameSentKey = "online.nameSent";
// Head is the oldest waiting run, tail the next free number, and both only count upwards: head 3
// and tail 5 mean runs 3 and 4 are waiting, and equal values mean an empty queue.
constexpr const char* kHeadKey = "online.queue.head";
constexpr const char* kTailKey = "online.queue.tail";
constexpr long kConnectTimeoutMs = 4000;
constexpr long kTotalTimeoutMs = 15000;
constexpr size_t kMaxAnswerBytes = 64 * 1024;
constexpr float kRowHeight = 18.f;
constexpr float kRowFont = 14.f;
const Color3B kMine(140, 240, 236);  // the player's own rows: 4.5:1 on the card
const Color3B kTitle(255, 214, 102);
const Color3B kNote(255, 204, 150);

std::string queueKey(int n) {
    return "online.queue." + std::to_string(n);
}

// Two lower-case digits per byte, high half first: the byte 0xAF becomes "af".
std::string hex(const unsigned char* bytes, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// An empty result means the random source failed, and callers must test for it. The text is twice
// as long as the byte count.
std::string randomHex(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    if (RAND_bytes(raw.data(), int(bytes)) != 1) return "";
    return hex(raw.data(), bytes);
}

// Fails on an odd length or on a pair that strtol cannot read to its end, such as "4g". After a
// failure `out` may hold the bytes decoded so far.
bool unhex(const std::string& text, std::string& out) {
    out.clear();
    if (text.size() % 2) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const long v = std::strtol(pair.c_str(), &end, 16);
        if (*end) return false;
        out += char(v);
    }
    return true;
}

std::string base64(const std::string& bytes) {
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock adds. Four bytes reserve 9 and yield 8 characters, and the resize then drops
    // the NUL.
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n > 0 ? n : 0));
    return out;
}

// For the log: the "error" text of a JSON answer, or else the first 120 bytes of whatever came
// back. A body that does not parse leaves doc a null value, which fails IsObject().
std::string errorOf(const std::string& body) {
    rapidjson::Document doc;
    doc.Parse(body.c_str(), body.size());
    if (doc.IsObject() && doc.HasMember("error") && doc["error"].IsString()) return doc["error"].GetString();
    return body.substr(0, 120);
}

// Each field's presence and type is tested before it is read, since RapidJSON's getters assert on
// the wrong type. An entry that fails is skipped, the others keep the server's order, and an
// answer without a list gives an empty result.
std::vector<OnlineLeaderboard::Entry> entriesOf(const rapidjson::Document& doc) {
    std::vector<OnlineLeaderboard::Entry> out;
    if (!doc.IsObject() || !doc.HasMember("entries") || !doc["entries"].IsArray()) return out;
    for (const auto& e : doc["entries"].GetArray()) {
        if (!e.IsObject() || !e.HasMember("rank") || !e["rank"].IsInt64() || !e.HasMember("distance") ||
            !e["distance"].IsInt64() || !e.HasMember("name") || !e["name"].IsString() ||
            !e.HasMember("player") || !e["player"].IsString())
            continue;
        out.push_back({long(e["rank"].GetInt64()), e["player"].GetString(), e["name"].GetString(),
                       long(e["distance"].GetInt64())});
    }
    return out;
}

// A name for one row: at most `max` characters (whole UTF-8 sequences), "…" when cut.
std::string fitName(const std::string& name, size_t max) {
    size_t count = 0, i = 0;
    while (i < name.size()) {
        // Tested before the next character is taken, so a name of exactly `max` characters comes
        // back whole: with 16, only the start of a 17th causes the cut.
        if (count == max) return name.substr(0, i) + "\xe2\x80\xa6";
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The first byte tells the length of a UTF-8 sequence: top bits 110 mean two bytes, 1110
        // three, and other values from 0x80 up count as four. A sequence broken off at the end
        // moves i past the size, which just ends the loop.
        i += c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        ++count;
    }
    return name;
}

}  // namespace

// A null `local` is replaced by a default one, so mLocal can be used everywhere without a test.
OnlineLeaderboard::OnlineLeaderboard(std::string serverURL, std::unique_ptr<LocalLeaderboard> local)
    : mServer(std::move(serverURL)),
      mLocal(local ? std::move(local) : std::make_unique<LocalLeaderboard>()) {}

// The card's buttons and the retry timer call back into this object, so both are taken down here.
// Answers still on their way are dropped by the mAlive test in send(). The Director may already be
// gone at shutdown.
OnlineLeaderboard::~OnlineLeaderboard() {
    if (mOverlay) mOverlay->close();
    if (Director::hasInstance() && Director::instance().getScheduler())
        Director::instance().getScheduler()->unscheduleAllForTarget(this);
}

// Listener calls come from the local board alone; the server's answers are not reported through
// it.
void OnlineLeaderboard::setListener(GameServicesListener* listener) {
    mLocal->setListener(listener);
}

// Identity first, since requests name the player; pump() then takes up runs left waiting from an
// earlier session.
void OnlineLeaderboard::start() {
    mLocal->start();
    ensureIdentity();
    pump();
}

void OnlineLeaderboard::signIn() {
    mLocal->signIn();
}

// A bare score stays on this machine. The server gets its runs through submitRun(), which has the
// replay.
void OnlineLeaderboard::submitScore(const std::string& leaderboard, long score) {
    mLocal->submitScore(leaderboard, score);
}

// Loads the stored id and secret, or makes and stores a new pair. An empty mPlayerId means there
// is no identity yet; after a failure it stays empty, so pump() sends nothing and the next call
// tries again.
void OnlineLeaderboard::ensureIdentity() {
    if (!mPlayerId.empty()) return;
    KeyValueStore& store = KeyValueStore::instance();
    std::string id = store.getStringForKey(kIdKey), secret = store.getStringForKey(kSecretKey), raw;
    // 16 and 32 random bytes are 32 and 64 hex digits. The decoding here is only a check, its
    // result unused; if either value is bad both are replaced, because they belong together.
    if (id.size() != 32 || !unhex(id, raw) || secret.size() != 64 || !unhex(secret, raw)) {
        id = randomHex(16);
        secret = randomHex(32);
        if (id.empty() || secret.empty()) {
            ENG_LOGE("OnlineLeaderboard: no random bytes for the install's identity");
            return;
        }
        // One transaction, so an id is never stored with another id's secret. The registered mark
        // is cleared with them, as the server has not met the new id.
        const bool saved = store.runInTransaction([&] {
            return store.setStringForKey(kIdKey, id) && store.setStringForKey(kSecretKey, secret) &&
                   store.setBoolForKey(kRegisteredKey, false);
        });
        store.flush();
        if (!saved) {
            ENG_LOGE("OnlineLeaderboard: the install's identity cannot be saved; playing offline");
            return;
        }
    }
    // Set only once the pair is stored, so that no request goes out under an id the store refused.
    mPlayerId = id;
    mSecret = secret;
}

const std::string& OnlineLeaderboard::playerId() {
    ensureIdentity();
    return mPlayerId;
}

// The key is the secret's 32 raw bytes, not its hex text. The result is an HMAC-SHA256 of the body
// as 64 hex digits, so the body must be sent byte for byte as it was signed. Needs
// ensureIdentity() to have succeeded.
std::string OnlineLeaderboard::sign(const std::string& body) const {
    std::string key;
    unhex(mSecret, key);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(body.data()),
         body.size(), digest, &length);
    return hex(digest, length);
}

// An empty body makes a plain GET without a signature; anything else is a signed JSON POST.
void OnlineLeaderboard::send(const std::string& path, const std::string& body, HttpClient::Callback done) {
    HttpClient* http = Services::instance().http();
    if (!http) return;
    HttpRequest request;
    request.url = mServer + path;
    request.tag = "Online leaderboard " + path;
    request.method = body.empty() ? "GET" : "POST";
    request.body = body;
    if (!body.empty()) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.headers.emplace_back("X-Zigwalk-Signature", sign(body));
    }
    request.connectTimeoutMs = kConnectTimeoutMs;
    request.totalTimeoutMs = kTotalTimeoutMs;
    request.maxBodyBytes = kMaxAnswerBytes;
    // The answer may come after this object is destroyed, and `done` holds a bare `this`. The weak
    // pointer expires with the object, and the answer is then dropped.
    std::weak_ptr<int> alive = mAlive;
    http->send(request, [alive, done](const HttpResponse& response) {
        if (!alive.expired()) done(response);
    });
}

// Stores the run at the queue's end and lets pump() decide when it goes out, so finishing a run
// offline or during another request works the same way.
void OnlineLeaderboard::submitRun(const FinishedRun& run) {
    if (run.replay.empty()) {
        ENG_LOGW("OnlineLeaderboard: a run without its replay cannot be ranked online");
        return;
    }
    KeyValueStore& store = KeyValueStore::instance();
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("planet");
    w.Int(run.planet);
    w.Key("distance");
    w.Int64(run.distance);
    w.Key("replay");
    // The replay is raw bytes, which a JSON string cannot hold as they are.
    const std::string replay = base64(run.replay);
    w.String(replay.c_str(), rapidjson::SizeType(replay.size()));
    w.EndObject();
    const std::string entry = out.GetString();
    // Entry and tail change together: with tail 5 the run is stored as number 5 and tail becomes
    // 6. A new tail without its entry would leave a hole, and an entry without the new tail would
    // be overwritten by the next run.
    const bool queued = store.runInTransaction([&] {
        const int tail = store.getIntegerForKey(kTailKey, 0);
        return store.setStringForKey(queueKey(tail), entry) && store.setIntegerForKey(kTailKey, tail + 1);
    });
    // On disk before anything is sent: a run that was finished is never lost.
    store.flush();
    if (!queued) ENG_LOGE("OnlineLeaderboard: the run could not be queued for the server");
    pump();
}

// Tail minus head, so 5 and 3 give 2. A run being sent still counts, because head moves only when
// its answer has settled it.
int OnlineLeaderboard::pendingRuns() const {
    KeyValueStore& store = KeyValueStore::instance();
    return store.getIntegerForKey(kTailKey, 0) - store.getIntegerForKey(kHeadKey, 0);
}

// The name is stored as given; the name field checks it before calling. Clearing the sent mark in
// the same transaction is what makes pump() deliver it, also after a restart.
void OnlineLeaderboard::setDisplayName(const std::string& name) {
    KeyValueStore& store = KeyValueStore::instance();
    store.runInTransaction(
        [&] { return store.setStringForKey(kNameKey, name) && store.setBoolForKey(kNameSentKey, false); });
    store.flush();
    pump();
}

std::string OnlineLeaderboard::displayName() const {
    return KeyValueStore::instance().getStringForKey(kNameKey);
}

// Starts the wait before the next try, with one timer at a time; pump() does nothing until it
// fires. Without a scheduler no timer is set, and the next call to pump() tries at once.
void OnlineLeaderboard::retryLater(long seconds) {
    mBackoff = seconds;
    if (mRetryDue || !Director::hasInstance() || !Director::instance().getScheduler()) return;
    mRetryDue = true;
    std::weak_ptr<int> alive = mAlive;
    Director::instance().getScheduler()->scheduleOnce(
        [this, alive](float) {
            if (alive.expired()) return;
            // Must be cleared before pump(), which returns at once while it is set.
            mRetryDue = false;
            pump();
        },
        this, float(seconds), false, "onlineLeaderboardRetry");
}

// Chooses and sends at most one request: the oldest waiting run, or, when none waits, a name not
// yet sent. It may be called at any time, since it returns when a request or a retry is pending,
// and the answer handlers and the timer call it again.
void OnlineLeaderboard::pump() {
    if (mSending || mRetryDue) return;
    ensureIdentity();
    if (mPlayerId.empty()) return;
    KeyValueStore& store = KeyValueStore::instance();
    const bool registered = store.getBoolForKey(kRegisteredKey, false);
    const std::string name = store.getStringForKey(kNameKey);
    const int head = store.getIntegerForKey(kHeadKey, 0);
    const int tail = store.getIntegerForKey(kTailKey, 0);

    // Who is asking: the id, the name, and the secret until the server has registered it.
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("player");
    w.String(mPlayerId.c_str());
    if (!name.empty()) {
        w.Key("name");
        w.String(name.c_str(), rapidjson::SizeType(name.size()));
    }
    // The secret itself travels only in these requests; once registered, the signature made with
    // it is enough.
    if (!registered) {
        w.Key("register");
        w.String(mSecret.c_str());
    }
    // The stored entry is parsed again rather than trusted to be whole, because it may have been
    // written in an earlier session.
    if (head < tail) {
        rapidjson::Document run;
        const std::string text = store.getStringForKey(queueKey(head));
        run.Parse(text.c_str(), text.size());
        if (run.HasParseError() || !run.IsObject() || !run.HasMember("distance") ||
            !run["distance"].IsInt64() || !run.HasMember("replay") || !run["replay"].IsString()) {
            // A damaged entry can never be sent: it is set aside so the runs after it go out.
            ENG_LOGE("OnlineLeaderboard: waiting run %d is damaged; skipped", head);
            store.runInTransaction([&] {
                return store.deleteValueForKey(queueKey(head)) && store.setIntegerForKey(kHeadKey, head + 1);
            });
            store.flush();
            pump();
            return;
        }
        w.Key("distance");
        w.Int64(run["distance"].GetInt64());
        w.Key("replay");
        w.String(run["replay"].GetString(), run["replay"].GetStringLength());
        w.EndObject();
        // Set before send(), so that an answer arriving within the call itself would still be the
        // last to change it.
        mSending = true;
        send("/v1/runs", out.GetString(), [this](const HttpResponse& r) { onRunAnswer(r); });
        return;
    }
    // Reached only with an empty queue: a waiting run already carries the name in its body and
    // needs no request of its own.
    if (!name.empty() && !store.getBoolForKey(kNameSentKey, false)) {
        w.EndObject();
        mSending = true;
        send("/v1/players/name", out.GetString(), [this](const HttpResponse& r) { onNameAnswer(r); });
    }
}

// Settles the run at the queue's head or leaves it for another try. Head still names the run that
// was sent, because pump() does nothing while mSending is set and new runs only move the tail.
void OnlineLeaderboard::onRunAnswer(const HttpResponse& response) {
    mSending = false;
    KeyValueStore& store = KeyValueStore::instance();
    // 0 stands for no HTTP answer at all; it matches none of the statuses below and so leads to a
    // retry.
    const long status = response.succeeded ? response.statusCode : 0;
    const int head = store.getIntegerForKey(kHeadKey, 0);
    // Answered for good: ranked (or already ranked), or refused for what the run is.
    const bool final = status == 200 || status == 400 || status == 409 || status == 413 || status == 422;
    // These three answers are taken to mean that the server knows the player, so the secret is
    // left out from now on; 400 and 413 leave the mark as it was.
    if (status == 200 || status == 409 || status == 422) store.setBoolForKey(kRegisteredKey, true);
    // The run's body carried the name, so it needs no separate request.
    if (status == 200 && !store.getStringForKey(kNameKey).empty()) store.setBoolForKey(kNameSentKey, true);
    if (final) {
        if (status != 200)
            ENG_LOGW("OnlineLeaderboard: the server refused run %d (%ld): %s", head, status,
                     errorOf(response.body).c_str());
        // Entry and head change together, as in submitRun(), so a settled run is not sent again
        // and no run is passed over.
        store.runInTransaction([&] {
            return store.deleteValueForKey(queueKey(head)) && store.setIntegerForKey(kHeadKey, head + 1);
        });
        store.flush();
        // A settled answer, even a refusal, shows that the server is working, so the next failure
        // starts again from the shortest wait.
        mBackoff = 0;
        pump();
        return;
    }
    // The server did not accept who is asking; the next try sends the secret again to register.
    if (status == 401) store.setBoolForKey(kRegisteredKey, false);
    // Down, slow, busy or limited: the run waits; the next try backs off.
    const long next = mBackoff ? std::min(mBackoff * 2, kMaxBackoffSeconds) : 2;
    ENG_LOGI("OnlineLeaderboard: run %d not delivered (%s); next try in %ld s", head,
             status ? std::to_string(status).c_str() : response.error.c_str(),
             std::max(next, response.retryAfterSeconds));
    // Waits run 2, 4, 8 seconds and so on up to the cap, but a longer wait asked for by the server
    // wins, even above the cap. It also becomes the new base: after a requested 30 the next step
    // is 60, or the cap if that is lower.
    retryLater(std::max(next, response.retryAfterSeconds));
}

// A refused name (400) is marked as sent as well, otherwise pump() would send it over and over; it
// goes out again only after setDisplayName(). Other failures back off as runs do and leave the
// name unsent.
void OnlineLeaderboard::onNameAnswer(const HttpResponse& response) {
    mSending = false;
    KeyValueStore& store = KeyValueStore::instance();
    const long status = response.succeeded ? response.statusCode : 0;
    if (status == 200 || status == 400) {
        if (status == 400) ENG_LOGW("OnlineLeaderboard: name refused: %s", errorOf(response.body).c_str());
        if (status == 200) store.setBoolForKey(kRegisteredKey, true);
        store.setBoolForKey(kNameSentKey, true);
        store.flush();
        mBackoff = 0;
        pump();
        return;
    }
    const long next = mBackoff ? std::min(mBackoff * 2, kMaxBackoffSeconds) : 2;
    retryLater(std::max(next, response.retryAfterSeconds));
}

// --- the overlay ------------------------------------------------------------------------------

void OnlineLeaderboard::addNameField(const Vec2& at) {
    // Only at.y is used; the x positions are fixed for the 290-wide card, with the label from 18,
    // the box from 107 to 273 and the text from 112. The box's 13 below at.y is half its height of
    // 26, which centres it on the line.
    ui::Text* label = mOverlay->addText("leaderboardNameLabel", "Your name:", 14.f, Vec2(18.f, at.y), kTitle);
    label->setAnchorPoint(Vec2(0.f, 0.5f));
    ui::TextField* field = ui::TextField::create("tap to choose", DesktopOverlay::kFont, 15.f);
    field->setName("leaderboardNameField");
    field->setMaxLengthEnabled(true);
    field->setMaxLength(int(DisplayName::kMaxCodePoints));
    field->setString(displayName());
    field->setTextColor(Color3B::WHITE);
    field->setPlaceHolderColor(Color3B(200, 200, 220));
    field->setContentSize(Size(158.f, 24.f));
    field->setAnchorPoint(Vec2(0.f, 0.5f));
    field->setPosition(Vec2(112.f, at.y));
    // A darker box says where to type.
    LayerColor* box = LayerColor::create(Color4B(20, 14, 50, 150), 166.f, 26.f);
    box->setPosition(Vec2(107.f, at.y - 13.f));
    mOverlay->card()->addChild(box);
    mOverlay->card()->addChild(field);
    // The name is taken when typing ends (Enter or a tap elsewhere): trimmed and checked first.
    field->addEventListener([this, field](Ref*, ui::TextField::EventType type) {
        // Letters typed raise other events; nothing is checked or stored until typing ends.
        if (type != ui::TextField::EventType::DetachWithIme) return;
        const DisplayName::Result checked = DisplayName::check(field->getString());
        std::string note;
        // A refused name puts the stored one back, with the reason shown unless the field was
        // simply left empty. An accepted name that differs is stored and queued for the server,
        // and an unchanged one does nothing.
        if (!checked.ok) {
            // Read before the next line replaces the field's text.
            note = field->getString().empty() ? "" : checked.reason;
            field->setString(displayName());
        } else if (checked.name != displayName()) {
            setDisplayName(checked.name);
            field->setString(checked.name);
            note = "Name saved";
        }
        if (!note.empty()) setNote(note);
    });
}

// One line above the button for what the player should know (runs waiting, the name's fate).
void OnlineLeaderboard::setNote(const std::string& text) {
    if (!mOverlay) return;
    // The note is looked up by name and reused, so repeated messages replace each other instead of
    // piling up on the same spot.
    if (auto* note = dynamic_cast<ui::Text*>(mOverlay->card()->getChildByName("leaderboardNoteText")))
        note->setString(text);
    else
        mOverlay->addText("leaderboardNoteText", text, 13.f, Vec2(145.f, 62.f), kNote, 270.f);
}

// The pointer can outlast the card, so a card that is closed but still held counts as not open.
bool OnlineLeaderboard::isOverlayOpen() const {
    return mOverlay && !mOverlay->isClosed();
}

// Dropping the pointer also makes answers still on their way to fetchBoard() fail their
// comparison, so a closed board does not reappear.
void OnlineLeaderboard::closeOverlay() {
    if (mOverlay) mOverlay->close();
    mOverlay = nullptr;
}

// Ignored while a card is open. The order matters below: drawFrame() takes its title from
// mBoardName, and fetchBoard() remembers the card that drawFrame() opened.
void OnlineLeaderboard::showLeaderboard(const std::string& leaderboard) {
    if (isOverlayOpen()) return;
    ensureIdentity();
    mBoardName = leaderboard;
    mShowsLocal = false;
    // A small card that says the board is on its way; the board replaces it.
    drawFrame(150.f);
    if (!mOverlay) return;
    mOverlay->addText("leaderboardStatusText", "Loading the leaderboard\xe2\x80\xa6", 16.f, Vec2(145.f, 95.f),
                      Color3B::WHITE, 260.f);
    fetchBoard();
}

// Closes the present card and opens a new one with title and close button; text and fields of the
// old card do not carry over. The overlay may fail to open, so callers test mOverlay before adding
// to it.
void OnlineLeaderboard::drawFrame(float height) {
    if (mOverlay) mOverlay->close();
    mOverlay = DesktopOverlay::open(kOverlayName, Size(290.f, height));
    if (!mOverlay) return;
    mOverlay->addText("leaderboardTitleText", mBoardName, 24.f, Vec2(145.f, height - 26.f), kTitle);
    mOverlay->addButton(
        "leaderboardCloseButton", "Close", "guiImage/btn_wide_blue.png", Vec2(145.f, 30.f),
        [this] { closeOverlay(); }, 0.75f);
    mOverlay->onBack = [this] { closeOverlay(); };
    // When the card goes away by some other route, the pointer is let go here.
    mOverlay->onGone = [this] { mOverlay = nullptr; };
}

// Asks for the top rows first and, when they have arrived, for the rows around the player; the
// board is drawn once, after the second answer. Both are GETs and leave mSending and the backoff
// alone.
void OnlineLeaderboard::fetchBoard() {
    const std::string board = std::string("/v1/leaderboards/") + kBoard;
    // Kept only to compare with the current card when an answer comes; it is never dereferenced.
    DesktopOverlay* shown = mOverlay.get();
    send(board + "/top?n=" + std::to_string(kTopEntries), "", [this, shown, board](const HttpResponse& top) {
        if (mOverlay.get() != shown || !isOverlayOpen()) return;  // closed (or reopened) meanwhile
        rapidjson::Document topDoc;
        if (top.succeeded && top.statusCode == 200) topDoc.Parse(top.body.c_str(), top.body.size());
        // One test for several failures: with no answer, a status other than 200 or a body that
        // does not parse, topDoc is not an object, and the local scores are shown instead.
        if (!topDoc.IsObject() || !topDoc.HasMember("total") || !topDoc["total"].IsInt64()) {
            drawLocal();
            return;
        }
        // Shared because the second answer comes after this callback has returned and its local
        // variables are gone.
        auto topEntries = std::make_shared<std::vector<Entry>>(entriesOf(topDoc));
        const long total = long(topDoc["total"].GetInt64());
        send(board + "/around/" + mPlayerId + "?n=" + std::to_string(kAroundEach), "",
             [this, shown, topEntries, total](const HttpResponse& around) {
                 if (mOverlay.get() != shown || !isOverlayOpen()) return;
                 rapidjson::Document doc;
                 if (around.succeeded && around.statusCode == 200)
                     doc.Parse(around.body.c_str(), around.body.size());
                 std::vector<Entry> near;
                 long rank = 0;
                 // A failure here does not spoil the board: `near` stays empty and rank 0, and
                 // drawBoard() shows the top rows with "no ranked run yet".
                 if (doc.IsObject() && doc.HasMember("rank") && doc["rank"].IsInt64()) {
                     near = entriesOf(doc);
                     rank = long(doc["rank"].GetInt64());
                 }
                 drawBoard(*topEntries, near, total, rank);
             });
    });
}

void OnlineLeaderboard::drawBoard(const std::vector<Entry>& top, const std::vector<Entry>& around, long total,
                                  long ownRank) {
    // The entries around the player that the top rows do not show already, after a gap row.
    std::vector<Entry> extra;
    // Compared by player id, so a player shown in the top rows is not listed a second time.
    for (const Entry& e : around) {
        bool shown = false;
        for (const Entry& t : top) shown = shown || t.player == e.player;
        if (!shown) extra.push_back(e);
    }
    // The gap row only where ranks are left out between the two parts.
    const bool gap = !extra.empty() && !top.empty() && extra.front().rank > top.back().rank + 1;
    // If the top rows end at rank 10 and the others start at 14, the gap takes a row of its own;
    // if they start at 11 the list simply runs on.
    const int rows = int(top.size()) + (gap ? 1 : 0) + int(extra.size());
    const int waiting = pendingRuns();
    // Rows, the player's line, the name field, the waiting note, the button, each clear of the next.
    const float height = 190.f + std::max(rows, 1) * kRowHeight;
    // The height grows with the rows, so the last one always lands at y 148, above the player's
    // line at 114. With 12 rows it is 190 + 216 = 406, the first row is at 346 and the twelfth at
    // 346 - 198 = 148. An empty board counts as one row for its message.
    drawFrame(height);
    if (!mOverlay) return;
    addNameField(Vec2(145.f, 88.f));
    float y = height - 60.f;
    int row = 0;
    // Draws one row at y and moves y down for the next. The row number goes on counting across
    // both parts of the list, which keeps the node names unique.
    auto line = [&](const Entry& e) {
        ++row;
        // By id, since two players may have the same display name.
        const bool mine = e.player == mPlayerId;
        const Color3B color = mine ? kMine : Color3B::WHITE;
        // Large enough: 16 characters of up to 4 bytes, the 3-byte ellipsis and a 20-character
        // rank stay well under 160.
        char text[160];
        std::snprintf(text, sizeof text, "%ld.  %s", e.rank, fitName(e.name, 16).c_str());
        ui::Text* name =
            mOverlay->addText("leaderboardName" + std::to_string(row), text, kRowFont, Vec2(18.f, y), color);
        name->setAnchorPoint(Vec2(0.f, 0.5f));
        ui::Text* score =
            mOverlay->addText("leaderboardScore" + std::to_string(row), std::to_string(e.distance) + " m",
                              kRowFont, Vec2(272.f, y), color);
        score->setAnchorPoint(Vec2(1.f, 0.5f));
        y -= kRowHeight;
    };
    if (top.empty()) {
        mOverlay->addText("leaderboardEmptyText", "No ranked runs yet", 15.f, Vec2(145.f, y), Color3B::WHITE);
        y -= kRowHeight;
    }
    for (const Entry& e : top) line(e);
    if (gap) {
        mOverlay->addText("leaderboardGapText", "\xe2\x80\xa6", 15.f, Vec2(145.f, y), Color3B::WHITE);
        y -= kRowHeight;
    }
    for (const Entry& e : extra) line(e);
    char own[128];
    if (ownRank > 0)
        std::snprintf(own, sizeof own, "You: #%ld of %ld", ownRank, total);
    else
        std::snprintf(own, sizeof own, "You: no ranked run yet");
    mOverlay->addText("leaderboardRankText", own, 15.f, Vec2(145.f, 114.f), kMine, 270.f);
    // Uses the same note line as the name field, so a later "Name saved" replaces this text.
    if (waiting > 0) {
        char note[96];
        std::snprintf(note, sizeof note, "%d run%s waiting to be sent", waiting, waiting == 1 ? "" : "s");
        setNote(note);
    }
}

// Stands in for the server's board, with scores kept on this machine. It has no name field, so its
// note stays as drawn.
void OnlineLeaderboard::drawLocal() {
    mShowsLocal = true;
    const std::string board = mBoardName;
    std::vector<LocalLeaderboard::Entry> entries = mLocal->top(board, LocalLeaderboard::kShownEntries);
    // Rows, the player's own line, a two-line note and the button, each clear of the next.
    const float height = 175.f + std::max<size_t>(entries.size(), 1) * kRowHeight;
    // The same sum as in drawBoard() with a smaller base: the last row always lands at y 133,
    // above the player's line at 106 and the note at 76.
    drawFrame(height);
    if (!mOverlay) return;
    float y = height - 60.f;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Local entries have no id, so the player's own rows are found by name.
        const bool mine = entries[i].player == mLocal->player();
        const Color3B color = mine ? kMine : Color3B::WHITE;
        char text[160];
        // The rank shown is the position in the list, which relies on top() returning the best
        // score first.
        std::snprintf(text, sizeof text, "%zu.  %s", i + 1, fitName(entries[i].player, 16).c_str());
        ui::Text* name =
            mOverlay->addText("leaderboardName" + std::to_string(i + 1), text, 15.f, Vec2(18.f, y), color);
        name->setAnchorPoint(Vec2(0.f, 0.5f));
        ui::Text* score =
            mOverlay->addText("leaderboardScore" + std::to_string(i + 1),
                              std::to_string(entries[i].score) + " m", 15.f, Vec2(272.f, y), color);
        score->setAnchorPoint(Vec2(1.f, 0.5f));
        y -= kRowHeight;
    }
    // Asked for separately rather than taken from the rows drawn, so the player's place is shown
    // even when it lies below them. A rank of 0 or less is shown as no score.
    const int rank = mLocal->rankOf(board, mLocal->player());
    char own[128];
    if (rank > 0)
        std::snprintf(own, sizeof own, "You: #%d, %ld m", rank, mLocal->scoreOf(board, mLocal->player()));
    else
        std::snprintf(own, sizeof own, "You: no score yet");
    mOverlay->addText("leaderboardRankText", own, 15.f, Vec2(145.f, 106.f), kMine, 270.f);
    mOverlay->addText("leaderboardNoteText", "Local results only: the server cannot be reached", 13.f,
                      Vec2(145.f, 76.f), kNote, 270.f);
}

}  // namespace eng
