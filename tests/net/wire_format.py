#!/usr/bin/env python3
"""Builds packets of the game-server wire format with the struct module, as an
independent check of the shell's encoder and framer. Prints JSON:
  outgoing: packets the client must send for (id, data) with seq 1, 2, ...
  incoming: a server stream and the events the client must deliver from it."""
import json
import struct


def outgoing(seq, msg_id, data):
    if data is None:
        return struct.pack('<BBHiH', 8, 1, 10, seq, msg_id)
    return struct.pack('<BBHiHH', 8, 1, 12 + len(data), seq, msg_id, len(data)) + data


def incoming(seq, msg_id, code, data):
    if code != 0:
        return struct.pack('<BBhiHi', 8, 1, 14, seq, msg_id, code)
    return struct.pack('<BBhiHiH', 8, 1, 16 + len(data), seq, msg_id, code, len(data)) + data


sends = [(5, None), (6, b'abc'), (7, b''), (65535, bytes(range(256)) * 4), (1, b'\xe9\x9b\xaa')]
out = [{'id': i, 'data': None if d is None else d.hex(), 'hex': outgoing(n + 1, i, d).hex()}
       for n, (i, d) in enumerate(sends)]

stream = b''
events = []
for seq, (msg_id, code, data) in enumerate([(1, 0, b'first'), (2, 42, b''), (65535, 0, b''),
                                            (3, -1, b''), (4, 0, b'x' * 300)]):
    stream += incoming(seq, msg_id, code, data)
    events.append({'id': msg_id, 'code': code, 'data': data.hex() if code == 0 else None, 'seq': seq,
                   'tlen': struct.unpack_from('<h', stream, len(stream) - (16 + len(data) if code == 0 else 14) + 2)[0]})
    if seq == 1:
        stream += struct.pack('<BBhi', 8, 1, 8, 99)  # header only: consumed without an event

print(json.dumps({'outgoing': out, 'incoming': {'hex': stream.hex(), 'events': events}}))
