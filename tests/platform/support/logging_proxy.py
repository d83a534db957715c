"""An HTTP proxy on loopback that writes every byte its clients send to a log file.

usage: logging_proxy.py LOG
Prints "READY PORT" once it accepts connections. A CONNECT to a loopback address is tunnelled
(so a client that trusts it goes on and shows what it would tell a proxy); anything else is
answered 403. Serves until it is terminated.
"""
import os
import socket
import sys
import threading
import time


def exit_with_parent():
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.2)
    os._exit(0)


class Log:
    def __init__(self, path):
        self.lock = threading.Lock()
        self.path = path
        open(path, "wb").close()

    def write(self, data):
        with self.lock, open(self.path, "ab") as log:
            log.write(data)


def pump(source, target, log):
    try:
        while data := source.recv(65536):
            if log:
                log.write(data)
            target.sendall(data)
    except OSError:
        pass
    finally:
        for end in (source, target):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def serve(client, log):
    request = b""
    while b"\r\n\r\n" not in request:
        data = client.recv(4096)
        if not data:
            client.close()
            return
        log.write(data)
        request += data
    head, rest = request.split(b"\r\n\r\n", 1)
    words = head.split(b"\r\n")[0].split()
    if len(words) < 2 or words[0] != b"CONNECT" or not words[1].startswith((b"127.", b"localhost:", b"[::1]:")):
        client.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
        client.close()
        return
    host, _, port = words[1].decode().rpartition(":")
    upstream = socket.create_connection((host.strip("[]"), int(port)))
    client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
    if rest:
        upstream.sendall(rest)
    threading.Thread(target=pump, args=(upstream, client, None), daemon=True).start()
    pump(client, upstream, log)


def main():
    log = Log(sys.argv[1])
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    threading.Thread(target=exit_with_parent, daemon=True).start()
    print("READY", listener.getsockname()[1], flush=True)
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve, args=(client, log), daemon=True).start()


if __name__ == "__main__":
    main()
