/*
 * Resolves a host in two steps: first as a numeric address on the calling thread, then, if that
 * gives nothing, as a name on a worker thread. Either way the answer reaches the caller through
 * the event loop, so `done` never runs inside start().
 */
#include "platform/net/HostLookup.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <memory>
#include <netdb.h>

namespace norvalis {

HostLookup::Answer HostLookup::resolve(const std::string& host, const std::string& port, int flags)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port must be a number; service names are not looked up.
    hints.ai_flags = AI_NUMERICSERV | flags;
    addrinfo* found = nullptr;
    Answer answer;
    if (const int failure = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); failure != 0) {
        answer.problem = std::string("cannot resolve host: ") + ::gai_strerror(failure);
        return answer;
    }
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        Address address;
        // The addresses are copied out because the list is freed below; the length is capped at
        // what the storage holds.
        address.length = std::min<socklen_t>(entry->ai_addrlen, sizeof address.address);
        std::memcpy(&address.address, entry->ai_addr, address.length);
        answer.addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return answer;
}

void HostLookup::start(const std::string& host, const std::string& port, QObject& context, Done done)
{
    Answer numeric = resolve(host, port, AI_NUMERICHOST); // never asks a resolver
    if (!numeric.addresses.empty()) {
        QMetaObject::invokeMethod(
            &context, [done = std::move(done), numeric = std::move(numeric)]() mutable { done(std::move(numeric)); },
            Qt::QueuedConnection);
        return;
    }
    // Shared by the worker, which fills it, and the finished handler, which reads it only after
    // the worker's function has returned.
    auto answer = std::make_shared<Answer>();
    QThread* worker = QThread::create([answer, host, port] { *answer = resolve(host, port, 0); });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // Both connections are made before the worker starts, so its finished signal cannot be missed.
    QObject::connect(worker, &QThread::finished, &context,
                     [answer, done = std::move(done)] { done(std::move(*answer)); });
    worker->start();
}

} // namespace norvalis
