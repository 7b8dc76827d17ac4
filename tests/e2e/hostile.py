#!/usr/bin/python3
# Publishes what no room would on the conference's state topics, through a
# plain MQTT 3.1.1 connection of its own to 127.0.0.1 (QoS 0, retained):
# one huge payload, malformed JSON, deep nesting, control characters, markup
# in a room's name, and COUNT invented rooms. TEMPLATE is a real room's state
# message; the invented rooms are copies of it under other names, so that
# they parse and each asks for a tile of its own.
#   hostile.py PORT USER PASSWORD TEMPLATE-FILE REAL-ROOM COUNT
import json
import socket
import sys


def length(n):
    out = bytearray()
    while True:
        byte, n = n % 128, n // 128
        out.append(byte | (0x80 if n else 0))
        if not n:
            return bytes(out)


def text(s):
    b = s.encode("utf-8") if isinstance(s, str) else s
    return len(b).to_bytes(2, "big") + b


def packet(kind, body):
    return bytes([kind]) + length(len(body)) + body


def main():
    port, user, password, template_file, real_room, count = sys.argv[1:7]
    template = json.loads(open(template_file, encoding="utf-8").read())
    sock = socket.create_connection(("127.0.0.1", int(port)), timeout=10)
    sock.sendall(packet(0x10, text("MQTT") + bytes([4, 0xC2]) + (60).to_bytes(2, "big")
                        + text("hostile") + text(user) + text(password)))
    ack = sock.recv(4)
    if len(ack) != 4 or ack[0] != 0x20 or ack[3] != 0:
        sys.exit(f"the broker did not accept the connection: {ack!r}")

    def publish(room, payload):
        topic = "tavrin/c/" + room + "/state"
        sock.sendall(packet(0x31, text(topic) + (payload.encode("utf-8") if isinstance(payload, str) else payload)))

    def like(room, **fields):
        state = dict(template, room=room)
        state.update(fields)
        return json.dumps(state, ensure_ascii=False)

    publish("huge", '{"v":1,"room":"huge","clock":"' + "9" * (1 << 20) + '"}')
    publish("huge2", like("huge2", current={"code": "x" * 100000, "presenter": "y" * 100000}))
    publish(real_room, '{"v":1,"room":"' + real_room + '","clock":"99:')
    publish("malformed", b"\xff\xfe{not json at all")
    publish("deep", "[" * 200000 + "]" * 200000)
    publish("deeper", '{"a":' * 50000 + "1" + "}" * 50000)
    publish("ctrl", like("ctrl\u0007\u001b[2J", clock="\u001b[31m00:01\u0000"))
    # A topic level holds no "/": markup without one.
    markup = "<img src=x onerror=alert(1)>"
    publish(markup, like(markup, current={"code": "<i>1</i>", "presenter": "<b>x</b>", "title": "&amp;"}))
    publish("wrong-room", like(real_room))
    for i in range(int(count)):
        publish("invented-%05d" % i, like("invented-%05d" % i))
    sock.sendall(packet(0xE0, b""))
    sock.close()


if __name__ == "__main__":
    main()
