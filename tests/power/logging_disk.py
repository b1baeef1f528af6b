#!/usr/bin/env python3
"""A disk that keeps a log of every write and every flush that reaches it, for replaying a
power cut: a FUSE file system with two files.

    python3 logging_disk.py MOUNTPOINT SIZE

- MOUNTPOINT/disk    SIZE bytes, starting as zeros; a loop device over it is the disk
- MOUNTPOINT/control write "start" to make what the disk holds now the start of the log (the
                     log is emptied), or "save PATH" to write the start and the log to PATH:
                     the start's bytes, then one record per write ("W", offset, length, bytes)
                     or flush ("F"), as struct-packed records (see read_log in test_power_cut)

A flush is the loop device's fsync of the file: what was written before it is on the disk.
"""

import errno
import os
import stat
import struct
import sys

# Debian's package of the FUSE binding, for whichever Python runs this.
sys.path.append("/usr/lib/python3/dist-packages")
from fusepy import FUSE, FuseOSError, Operations  # noqa: E402


class LoggingDisk(Operations):
    def __init__(self, size):
        self.image = bytearray(size)
        self.start = bytes(size)
        self.log = []

    def getattr(self, path, fh=None):
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2)
        if path in ("/disk", "/control"):
            size = len(self.image) if path == "/disk" else 0
            return dict(st_mode=stat.S_IFREG | 0o600, st_nlink=1, st_size=size)
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return [".", "..", "disk", "control"]

    def open(self, path, flags):
        return 0

    def read(self, path, size, offset, fh):
        return bytes(self.image[offset:offset + size]) if path == "/disk" else b""

    def write(self, path, data, offset, fh):
        if path == "/control":
            self.command(data.decode().strip())
            return len(data)
        if offset + len(data) > len(self.image):
            raise FuseOSError(errno.ENOSPC)
        self.image[offset:offset + len(data)] = data
        self.log.append((offset, bytes(data)))
        return len(data)

    def truncate(self, path, length, fh=None):
        return 0

    def fsync(self, path, datasync, fh):
        if path == "/disk":
            self.log.append(None)
        return 0

    def command(self, text):
        if text == "start":
            self.start = bytes(self.image)
            self.log = []
        elif text.startswith("save "):
            with open(text[5:], "wb") as f:
                f.write(struct.pack("<QQ", len(self.start), len(self.log)))
                f.write(self.start)
                for entry in self.log:
                    if entry is None:
                        f.write(struct.pack("<cQQ", b"F", 0, 0))
                    else:
                        f.write(struct.pack("<cQQ", b"W", entry[0], len(entry[1])))
                        f.write(entry[1])


def main():
    mountpoint, size = sys.argv[1], int(sys.argv[2])
    FUSE(LoggingDisk(size), mountpoint, foreground=True, nothreads=True)


if __name__ == "__main__":
    main()
