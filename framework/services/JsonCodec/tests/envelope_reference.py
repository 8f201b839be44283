#!/usr/bin/python3
# An independent writer and reader of the serialisation envelope, made of
# python's json, zlib and base64 and pycryptodome's Blowfish.
#   encode COMPRESSED ENCRYPTED KEYHEX  < data text  > envelope
#   decode KEYHEX                       < envelope   > data text
import base64
import json
import sys
import zlib

try:
    from Cryptodome.Cipher import Blowfish  # Debian's name of pycryptodome
except ImportError:
    from Crypto.Cipher import Blowfish


def cipher(key):
    return Blowfish.new(key[:56], Blowfish.MODE_ECB)


def encrypt_hex(text, key):
    text += b"\xb5" * (-len(text) % 8)
    return cipher(key).encrypt(text).hex().upper().encode()


def decrypt_hex(hex_text, key):
    plain = cipher(key).decrypt(bytes.fromhex(hex_text.decode())).split(b"\0")[0]
    for _ in range(7):
        if plain.endswith(b"\xb5"):
            plain = plain[:-1]
    return plain


def encode(data, compressed, encrypted, key):
    if not compressed and not encrypted:
        return b'{"FormatVer":"1.0","Data":' + data + b"}"
    envelope = {"FormatVer": "1.0"}
    if compressed:
        envelope["Compressed"] = True
    if encrypted:
        envelope["Encrypted"] = True
    payload = zlib.compress(data) if compressed else data
    if encrypted:
        payload = encrypt_hex(base64.b64encode(payload), key)
    envelope["Data"] = base64.b64encode(payload).decode()
    if compressed:
        envelope["Size"] = len(data)
    return json.dumps(envelope, separators=(",", ":")).encode()


def decode(text, key):
    envelope = json.loads(text)
    compressed = envelope.get("Compressed") is True
    encrypted = envelope.get("Encrypted") is True
    if not compressed and not encrypted:
        return json.dumps(envelope["Data"], separators=(",", ":"), ensure_ascii=False).encode()
    payload = base64.b64decode(envelope["Data"])
    if encrypted:
        payload = base64.b64decode(decrypt_hex(payload, key))
    if compressed:
        payload = zlib.decompress(payload)
        assert len(payload) == envelope["Size"]
    json.loads(payload)  # must be valid JSON
    return payload


if __name__ == "__main__":
    stdin = sys.stdin.buffer.read()
    if sys.argv[1] == "encode":
        out = encode(stdin, sys.argv[2] == "1", sys.argv[3] == "1", bytes.fromhex(sys.argv[4]))
    else:
        out = decode(stdin, bytes.fromhex(sys.argv[2]))
    sys.stdout.buffer.write(out)
