// A small HTTP server for tests: answers GETs on 127.0.0.1 (a port of its own choosing) by path,
// one connection at a time, on its own thread; stopped when it goes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace zwtest {

// Answers GETs on 127.0.0.1 by path, one connection at a time, on its own thread.
class LocalHttpServer {
public:
    struct Route {
        int status = 200;
        std::string body;
        // Slept on the serving thread before the answer goes out, so clients queued behind this
        // one wait too.
        int delayMs = 0;
        // When false the header is left out, and the client learns the body's end from the
        // connection closing.
        bool contentLength = true;
    };
    // Port 0 lets the kernel pick a free port, which getsockname reads back. Listening starts
    // before the thread does, so a client may connect as soon as the constructor returns. If bind
    // or listen fails, the port stays 0 and no thread runs.
    explicit LocalHttpServer(std::map<std::string, Route> routes) : mRoutes(std::move(routes)) {
        mSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        int on = 1;
        ::setsockopt(mSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(mSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(mSocket, 8) != 0)
            return;
        socklen_t len = sizeof addr;
        ::getsockname(mSocket, reinterpret_cast<sockaddr*>(&addr), &len);
        mPort = ntohs(addr.sin_port);
        mThread = std::thread([this] { serve(); });
    }
    // The shutdown wakes a thread blocked in accept, whose error ends serve(); the join then waits
    // for a request still being answered, its delay included.
    ~LocalHttpServer() {
        mStop = true;
        ::shutdown(mSocket, SHUT_RDWR);
        ::close(mSocket);
        if (mThread.joinable()) mThread.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(mPort) + path;
    }
    int port() const { return mPort; }

private:
    void serve() {
        while (!mStop) {
            int client = ::accept(mSocket, nullptr, nullptr);
            if (client < 0) return;
            char buffer[4096];
            ssize_t n = ::recv(client, buffer, sizeof buffer - 1, 0);
            std::string request(buffer, n > 0 ? static_cast<size_t>(n) : 0);
            // Skips the four characters of "GET " and stops at the next space: in "GET /a
            // HTTP/1.1" that space is at 6, so 6 - 4 = 2 characters give "/a". A query string
            // stays part of the key.
            std::string path = request.substr(4, request.find(' ', 4) - 4);
            auto it = mRoutes.find(path);
            Route route = it != mRoutes.end() ? it->second : Route{404, "not here"};
            if (route.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(route.delayMs));
            std::string head = "HTTP/1.1 " + std::to_string(route.status) + " X\r\nConnection: close\r\n";
            if (route.contentLength) head += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
            head += "\r\n";
            std::string all = head + route.body;
            size_t sent = 0;
            while (sent < all.size()) {
                // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client
                // that hung up into an error here instead of a SIGPIPE ending the test process.
                ssize_t w = ::send(client, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
                if (w <= 0) break;
                sent += static_cast<size_t>(w);
            }
            ::close(client);
        }
    }
    std::map<std::string, Route> mRoutes;
    int mSocket = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

}  // namespace zwtest
