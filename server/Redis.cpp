/*
 * Runs Redis commands over a bounded set of blocking hiredis connections. A call borrows a
 * connection with acquire, sends its commands as one batch in exchange, converts the replies and
 * hands the connection back with release. The mutex guards the idle list and the open count, while
 * network traffic happens outside it. Failures come back as error values in the result.
 */
#include "server/Redis.h"

#include <chrono>

namespace zws {

struct RedisPool::Connection {
    redisContext* context = nullptr;
    ~Connection() {
        if (context) redisFree(context);
    }
};

namespace {
// 1500 ms becomes 1 s and 500000 microseconds.
timeval toTimeval(int ms) {
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return tv;
}

// Copies text by its length, so zero bytes inside it survive, and calls itself for nested arrays.
// The caller still owns the reply and frees it.
RedisValue convert(const redisReply* reply) {
    RedisValue v;
    if (!reply) return RedisValue::error("no reply");
    switch (reply->type) {
        case REDIS_REPLY_INTEGER:
            v.type = RedisValue::Type::Integer;
            v.integer = reply->integer;
            break;
        case REDIS_REPLY_STRING:
            v.type = RedisValue::Type::String;
            v.text.assign(reply->str, reply->len);
            break;
        case REDIS_REPLY_STATUS:
            v.type = RedisValue::Type::Status;
            v.text.assign(reply->str, reply->len);
            break;
        case REDIS_REPLY_ERROR:
            v.type = RedisValue::Type::Error;
            v.text.assign(reply->str, reply->len);
            break;
        case REDIS_REPLY_ARRAY:
            v.type = RedisValue::Type::Array;
            for (size_t i = 0; i < reply->elements; ++i) v.elements.push_back(convert(reply->element[i]));
            break;
        default:
            v.type = RedisValue::Type::Nil;
    }
    return v;
}
}  // namespace

// A maximum of zero is raised to one; otherwise acquire could do nothing but time out.
RedisPool::RedisPool(std::string host, int port, int timeoutMs, size_t maxConnections)
    : mHost(std::move(host)), mPort(port), mTimeoutMs(timeoutMs), mMax(maxConnections ? maxConnections : 1) {}

RedisPool::~RedisPool() = default;

std::unique_ptr<RedisPool::Connection> RedisPool::acquire(std::string& why) {
    {
        std::unique_lock<std::mutex> lock(mMutex);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mTimeoutMs);
        // A timeout is a failure only if there is still neither an idle connection nor a free
        // slot, because one may have come back at that very moment.
        while (mIdle.empty() && mOpen >= mMax)
            if (mFreed.wait_until(lock, deadline) == std::cv_status::timeout && mIdle.empty() &&
                mOpen >= mMax) {
                why = "no free Redis connection in time";
                return nullptr;
            }
        if (!mIdle.empty()) {
            auto c = std::move(mIdle.back());
            mIdle.pop_back();
            return c;
        }
        // mOpen counts idle and lent connections. The slot is taken under the lock but the
        // connecting is done after it, so parallel callers cannot pass mMax and a slow connect
        // does not hold up the others.
        ++mOpen;
    }
    auto c = std::make_unique<Connection>();
    c->context = redisConnectWithTimeout(mHost.c_str(), mPort, toTimeval(mTimeoutMs));
    if (!c->context || c->context->err) {
        why = c->context ? c->context->errstr : "cannot allocate a Redis context";
        release(nullptr);
        return nullptr;
    }
    redisSetTimeout(c->context, toTimeval(mTimeoutMs));
    return c;
}

// Null means the connection is gone, so its slot is freed instead. Either way one waiter can go
// on.
void RedisPool::release(std::unique_ptr<Connection> connection) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (connection)
        mIdle.push_back(std::move(connection));
    else
        --mOpen;
    mFreed.notify_one();
}

std::vector<RedisValue> RedisPool::exchange(const std::vector<Command>& commands) {
    std::string why;
    auto connection = acquire(why);
    if (!connection) {
        ++mErrors;
        return std::vector<RedisValue>(commands.size(), RedisValue::error(why));
    }
    for (const Command& command : commands) {
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        for (const std::string& a : command) {
            argv.push_back(a.data());
            lengths.push_back(a.size());
        }
        // hiredis formats the command into its own output buffer here, so the pointers need not
        // outlive this pass.
        redisAppendCommandArgv(connection->context, int(argv.size()), argv.data(), lengths.data());
    }
    std::vector<RedisValue> out;
    for (size_t i = 0; i < commands.size(); ++i) {
        void* raw = nullptr;
        // The first call sends the buffered commands; the replies then arrive in command order.
        if (redisGetReply(connection->context, &raw) != REDIS_OK || !raw) {
            // The connection is in an unknown state: drop it.
            const std::string error =
                connection->context->errstr[0] ? connection->context->errstr : "no reply";
            ++mErrors;
            connection.reset();
            release(nullptr);
            // Replies already read are kept: if the second of three commands fails, the result is
            // one real value and two errors.
            out.resize(commands.size(), RedisValue::error("Redis: " + error));
            return out;
        }
        auto* reply = static_cast<redisReply*>(raw);
        out.push_back(convert(reply));
        freeReplyObject(reply);
    }
    release(std::move(connection));
    return out;
}

RedisValue RedisPool::run(const Command& command) {
    return exchange({command}).front();
}

std::vector<RedisValue> RedisPool::pipeline(const std::vector<Command>& commands) {
    if (commands.empty()) return {};
    return exchange(commands);
}

RedisValue RedisPool::script(const std::string& body, const std::string& sha,
                             const std::vector<std::string>& keys, const std::vector<std::string>& args) {
    Command command{"EVALSHA", sha, std::to_string(keys.size())};
    command.insert(command.end(), keys.begin(), keys.end());
    command.insert(command.end(), args.begin(), args.end());
    RedisValue v = run(command);
    // EVAL takes its arguments in the same layout as EVALSHA, so only the first two words change.
    if (v.isError() && v.text.rfind("NOSCRIPT", 0) == 0) {
        command[0] = "EVAL";
        command[1] = body;
        v = run(command);
    }
    return v;
}

}  // namespace zws
