#!/usr/bin/python3
# Independent Blowfish reference (pycryptodome) for the cipher tests.
# Each input line: "mode keyhex ivhex datahex" (mode ECB, CBC or CFB); each
# output line: the cipher bytes in upper-case hexadecimal.
import sys
try:
    from Cryptodome.Cipher import Blowfish  # Debian's name of pycryptodome
except ImportError:
    from Crypto.Cipher import Blowfish

for line in sys.stdin:
    mode, key, iv, data = line.split()
    key, iv, data = bytes.fromhex(key), bytes.fromhex(iv), bytes.fromhex(data)
    if mode == "ECB":
        cipher = Blowfish.new(key, Blowfish.MODE_ECB)
    elif mode == "CBC":
        cipher = Blowfish.new(key, Blowfish.MODE_CBC, iv=iv)
    else:
        cipher = Blowfish.new(key, Blowfish.MODE_CFB, iv=iv, segment_size=64)
    print(cipher.encrypt(data).hex().upper())
