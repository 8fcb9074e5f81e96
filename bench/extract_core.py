#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The weekly run's core as a plain script would write it, the baseline the
# run benchmark compares with: reads this week's local and distant index
# files and each listed record with os.pread, writes the merge file (to
# "<merge>.new", flushed to disk and renamed) and the label stream with
# buffered file objects, and prints the milliseconds of that work alone.
# Usage: extract_core.py DATA_DIR CYCLE_WEEK WEEK_OF_QUARTER MERGE LABELS
import os
import sys
import time

RECORD = 343
FIELDS = [(3, 42), (45, 42), (87, 42), (129, 42), (171, 42)]
NOTE = (273, 70)


def main():
    data, cycle, quarter, merge_path, label_path = sys.argv[1:6]
    start = time.perf_counter()
    fd = os.open(os.path.join(data, "employer.dat"), os.O_RDONLY)
    merge = open(merge_path + ".new", "wb")
    labels = open(label_path, "wb")
    for name in ("local. " + cycle, "distant. " + quarter):
        try:
            with open(os.path.join(data, name), "rb") as index:
                entries = index.read()
        except FileNotFoundError:
            continue
        for i in range(0, len(entries) - 1, 2):
            n = int.from_bytes(entries[i:i + 2], "little", signed=True)
            rec = os.pread(fd, RECORD, (n - 1) * RECORD).ljust(RECORD, b"\0")
            if rec[0:1] == b"\\":
                continue
            fields = [rec[o:o + w] for o, w in FIELDS]
            merge.write(b"\\".join(f.rstrip(b" ") for f in fields) + b"\\" +
                        rec[NOTE[0]:NOTE[0] + NOTE[1]].rstrip(b" ") + b"\r\n")
            lines = 0
            out = []
            for k, f in enumerate(fields):
                if f.strip(b" ") == b"":
                    continue
                c = round(21 - len(f.rstrip(b" ")) / 2)
                printed = b" " * (c - 1 if c >= 1 else 0) + f
                out.append(printed + b"\r" + printed + b"\r\n" if k == 1 else printed + b"\r\n")
                lines += 1
            out.append(b"\r\n" * (7 - lines))
            labels.write(b"".join(out))
    merge.flush()
    os.fsync(merge.fileno())
    merge.close()
    os.rename(merge_path + ".new", merge_path)
    directory = os.open(os.path.dirname(os.path.abspath(merge_path)), os.O_RDONLY)
    os.fsync(directory)
    os.close(directory)
    labels.flush()
    if os.path.isfile(label_path):
        os.fsync(labels.fileno())
    labels.close()
    os.close(fd)
    print("%.3f" % ((time.perf_counter() - start) * 1000.0))


main()
