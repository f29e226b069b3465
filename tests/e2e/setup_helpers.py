#!/usr/bin/env python3
"""Checks for the setup's end-to-end run, on values read from the Wine
registry: `verify PASSWORD STORED` (the stored verifier verifies the password)
and `unscramble KEY HEXTEXT` (prints the plain start-up setting)."""
import base64
import hashlib
import hmac
import sys


def verify(password, stored):
    parts = stored.split('$')
    # "", "pbkdf2-sha256", "i=N", salt, digest
    if len(parts) != 5 or parts[1] != 'pbkdf2-sha256' or not parts[2].startswith('i='):
        return False
    iterations = int(parts[2][2:])
    salt = base64.b64decode(parts[3], validate=True)
    digest = base64.b64decode(parts[4], validate=True)
    mine = hashlib.pbkdf2_hmac('sha256', password.encode('utf-8'), salt, iterations)
    return iterations >= 600000 and len(salt) == 16 and hmac.compare_digest(mine, digest)


def unscramble(key, hextext):
    if len(hextext) % 2:
        return ''
    values = [int(hextext[i:i + 2], 16) for i in range(0, len(hextext), 2)]
    n, m = len(values), len(key)
    return ''.join(chr(v ^ ((ord(key[(i - 1) % m]) + n + m + i) & 0xFF)) for i, v in enumerate(values, 1))


if __name__ == '__main__':
    if sys.argv[1] == 'verify':
        sys.exit(0 if verify(sys.argv[2], sys.argv[3]) else 1)
    if sys.argv[1] == 'unscramble':
        print(unscramble(sys.argv[2], sys.argv[3]))
