#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The weekly run's core as a plain script would write it, the baseline the
# run benchmark compares with: reads this week's local and distant index
# files and each listed record with os.pread, writes the merge file (to
# "<merge>.new", flushed to disk and renamed) and the label stream with
# buffered file objects, then records what it sent: SLOT ("ddmmyy") put in
# front of each history that does not begin with it (one os.pwrite of the
# 60 history bytes), the rows of the work-search log dated ISO_DATE in one
# write (after its header when the log is new), the log and employer.dat
# flushed to disk. Prints the milliseconds
# of that work alone.
# Usage: extract_core.py DATA_DIR CYCLE_WEEK WEEK_OF_QUARTER MERGE LABELS SLOT ISO_DATE
import os
import re
import sys
import time

RECORD = 343
FIELDS = [(3, 42), (45, 42), (87, 42), (129, 42), (171, 42)]
NOTE = (273, 70)
HISTORY = 213
LOG_HEADER = (b"\xef\xbb\xbfdate,record,company,personnel,location,address,city,"
              b"code,week,method,note,email,phone,web,position\r\n")
# Code page 437 as the program shows it: byte 0 a blank, 1..31 and 127 the
# PC's picture characters.
PICTURES = ("\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642"
            "\u2640\u266a\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac"
            "\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc")
PICTURE_OF = {0: " ", 127: "\u2302"}
PICTURE_OF.update({b: PICTURES[b - 1] for b in range(1, 32)})


CONTROLS = re.compile(rb"[\x00-\x1f\x7f]")
# The log's text cells in their order: company, personnel, location,
# address, city (offsets in the record's text after its first 3 bytes).
LOG_FIELDS = [(42, 84), (0, 42), (84, 126), (126, 168), (168, 210)]


def cell(text):
    text = text.rstrip(" ")
    if text[:1] in ("=", "+", "-", "@"):
        text = "'" + text
    if "," in text or '"' in text or "\r" in text or "\n" in text:
        text = '"' + text.replace('"', '""') + '"'
    return text


def log_row(iso, n, rec):
    week = ""
    if rec[0:1] in (b"L", b"D"):
        week = str(int.from_bytes(rec[1:3], "little", signed=True))
    text = rec[3:].decode("cp437")
    if CONTROLS.search(rec, 3):
        text = text.translate(PICTURE_OF)
    code = rec[0:1].decode("cp437").translate(PICTURE_OF)
    cells = [iso, str(n)] + [cell(text[a:b]) for a, b in LOG_FIELDS]
    cells += [cell(code), week, "mailed application", cell(text[270:340]), "", "", "", ""]
    return (",".join(cells) + "\r\n").encode("utf-8")


def main():
    data, cycle, quarter, merge_path, label_path, slot, iso = sys.argv[1:8]
    slot = slot.encode()
    start = time.perf_counter()
    fd = os.open(os.path.join(data, "employer.dat"), os.O_RDWR)
    sent = []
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
            sent.append((n, rec))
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
    log = []
    for n, rec in sent:
        if rec[HISTORY:HISTORY + 6] != slot:
            os.pwrite(fd, slot + rec[HISTORY:HISTORY + 54], (n - 1) * RECORD + HISTORY)
        log.append(log_row(iso, n, rec))
    with open(os.path.join(data, "worklog.csv"), "ab") as worklog:
        # The header only in front of a new log.
        if os.fstat(worklog.fileno()).st_size == 0:
            log.insert(0, LOG_HEADER)
        worklog.write(b"".join(log))
        worklog.flush()
        os.fsync(worklog.fileno())
    os.fsync(fd)
    os.close(fd)
    print("%.3f" % ((time.perf_counter() - start) * 1000.0))


main()
