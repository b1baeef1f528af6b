"""CRC-32C (Castagnoli), computed here apart from the program, for the records that its notes
keep of a finished message."""

_TABLE = []
for _n in range(256):
    _value = _n
    for _ in range(8):
        _value = (_value >> 1) ^ 0x82F63B78 if _value & 1 else _value >> 1
    _TABLE.append(_value)


def crc32c(data):
    state = 0xFFFFFFFF
    for byte in data:
        state = _TABLE[(state ^ byte) & 0xFF] ^ (state >> 8)
    return state ^ 0xFFFFFFFF


def finished_record(message, bid=None):
    """The note's line for a finished message: its size, its checksum, the BID if any."""
    line = b"%d %08x" % (len(message), crc32c(message))
    return line + (b" " + bid if bid else b"") + b"\n"


assert crc32c(b"123456789") == 0xE3069283
