// A small pool of blocking hiredis connections with a timeout on every call. A connection that
// failed (timeout, reset, protocol error) is thrown away; the next call opens a fresh one. Each
// failure counts as a Redis error in the metrics and reaches the caller as an error reply, so a
// request that needed Redis answers 503 instead of hanging.
#pragma once

#include <hiredis/hiredis.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zws {

// One reply, converted out of hiredis's struct so the connection can go back at once.
struct RedisValue {
    enum class Type { Nil, Integer, String, Array, Status, Error };
    Type type = Type::Nil;
    long long integer = 0;
    std::string text;  // String, Status, Error
    std::vector<RedisValue> elements;

    bool isError() const { return type == Type::Error; }
    bool isNil() const { return type == Type::Nil; }
    static RedisValue error(std::string why) {
        RedisValue v;
        v.type = Type::Error;
        v.text = std::move(why);
        return v;
    }
};

class RedisPool {
public:
    using Command = std::vector<std::string>;

    RedisPool(std::string host, int port, int timeoutMs, size_t maxConnections);
    ~RedisPool();

    // One command; an error value when Redis failed or could not be reached in time.
    RedisValue run(const Command& command);
    // Several commands in one round trip; one value per command (all errors on a failed connection).
    std::vector<RedisValue> pipeline(const std::vector<Command>& commands);
    // EVALSHA with the script's digest, loading it (EVAL) when this Redis does not know it yet.
    RedisValue script(const std::string& body, const std::string& sha, const std::vector<std::string>& keys,
                      const std::vector<std::string>& args);

    long long errors() const { return mErrors.load(); }

private:
    struct Connection;
    std::unique_ptr<Connection> acquire(std::string& why);
    void release(std::unique_ptr<Connection> connection);
    std::vector<RedisValue> exchange(const std::vector<Command>& commands);

    std::string mHost;
    int mPort;
    int mTimeoutMs;
    size_t mMax;
    std::mutex mMutex;
    std::condition_variable mFreed;
    std::vector<std::unique_ptr<Connection>> mIdle;
    size_t mOpen = 0;
    std::atomic<long long> mErrors{0};
};

}  // namespace zws
