/*
 * All relaying runs on one background thread, started by the constructor and joined by the
 * destructor. The test thread touches only the atomics: armOnce() sets armed_, the thread clears
 * it on the first matching INSERT, and dropped() reads how many replies were swallowed. pairs_
 * belongs to the thread alone until it has been joined.
 */
#pragma once
// A TCP relay between a PostgreSQL client and its server that can lose one commit
// acknowledgement: armed, it forwards the client's next INSERT, lets the server run and
// commit it, and then cuts both connections instead of passing the server's reply on. The
// client thus sees a lost connection for a statement that did commit.
#include <QByteArray>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qv::test {

class PgAckDropper {
public:
    explicit PgAckDropper(int serverPort) : serverPort_(serverPort)
    {
        // The listener is bound to port 0 on the loopback; getsockname then reads back the
        // kernel's choice for port().
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(listen_, 16);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr *>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started last, once listen_ and port_ are set.
        thread_ = std::thread([this] { loop(); });
    }
    ~PgAckDropper()
    {
        stop_ = true;
        // Joined before the pairs are closed, so no socket is closed while the thread still reads
        // it.
        thread_.join();
        for (Pair &p : pairs_)
            closePair(p);
        ::close(listen_);
    }

    int port() const { return port_; }
    // One arming drops at most one reply; arming twice before an INSERT is seen still drops one.
    void armOnce() { armed_ = true; }
    int dropped() const { return dropped_.load(); }

private:
    struct Pair {
        int client = -1, server = -1;
        bool awaitingReply = false; // an INSERT went through while armed
        QByteArray heldReply;
    };

    static void closePair(Pair &p)
    {
        if (p.client >= 0)
            ::close(p.client);
        if (p.server >= 0)
            ::close(p.server);
        // A client of -1 marks the pair for removal after the pass.
        p.client = p.server = -1;
    }

    int connectServer() const
    {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(serverPort_));
        if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(s);
            return -1;
        }
        return s;
    }

    void loop()
    {
        char buf[65536];
        while (!stop_) {
            // Rebuilt on every pass: the listener sits at index 0, and pair i uses 1+2i (client)
            // and 2+2i (server).
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            for (const Pair &p : pairs_) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            // The 50 ms timeout lets stop_ be noticed even while nothing happens.
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                Pair p;
                p.client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                p.server = connectServer();
                if (p.client >= 0 && p.server >= 0)
                    pairs_.push_back(p);
                else
                    closePair(p);
            }
            for (size_t i = 0; i < pairs_.size() && 1 + 2 * i + 1 < fds.size(); ++i) {
                Pair &p = pairs_[i];
                const pollfd &c = fds[1 + 2 * i], &s = fds[2 + 2 * i];
                bool gone = false;
                if (c.revents & (POLLIN | POLLHUP | POLLERR)) {
                    const ssize_t n = ::read(p.client, buf, sizeof buf);
                    if (n <= 0) {
                        gone = true;
                    } else {
                        const QByteArray chunk(buf, n);
                        // The statement text has to arrive within a single read to be recognised.
                        if (armed_ && chunk.contains("INSERT INTO play_log")) {
                            armed_ = false;
                            p.awaitingReply = true;
                        }
                        // A short send counts as a lost connection.
                        gone = ::send(p.server, buf, n, MSG_NOSIGNAL) != n;
                    }
                }
                if (!gone && (s.revents & (POLLIN | POLLHUP | POLLERR))) {
                    const ssize_t n = ::read(p.server, buf, sizeof buf);
                    if (n <= 0) {
                        gone = true;
                    } else if (p.awaitingReply) {
                        // ReadyForQuery ends the reply: the implicit transaction has committed.
                        p.heldReply.append(buf, n);
                        if (p.heldReply.contains(QByteArray("Z\0\0\0\5", 5))) {
                            ++dropped_;
                            gone = true;
                        }
                    } else {
                        gone = ::send(p.client, buf, n, MSG_NOSIGNAL) != n;
                    }
                }
                if (gone)
                    closePair(p);
            }
            // Closed pairs are removed only after the pass, so the indices into fds stay aligned
            // during it.
            std::erase_if(pairs_, [](const Pair &p) { return p.client < 0; });
        }
    }

    int serverPort_, port_ = 0, listen_ = -1;
    std::atomic<bool> stop_{false}, armed_{false};
    std::atomic<int> dropped_{0};
    std::vector<Pair> pairs_;
    std::thread thread_;
};

} // namespace qv::test
