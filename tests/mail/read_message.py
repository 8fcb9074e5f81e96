#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Reads an e-mail message as a mail program does, with Python's email
# package, and prints what a reader sees: each header decoded (RFC 2047
# words to text), the body text decoded from its transfer encoding and
# character set, and the attachments, whose bytes are written to OUT_DIR
# under their file names.
#
#   read_message.py MESSAGE OUT_DIR
#
# Output, one item a line, "\" and line ends in values written as "\\" and
# "\n":
#   header NAME VALUE        (From, To, Subject, Date, Message-ID, ...)
#   address NAME DISPLAY-NAME ADDRESS   (each mailbox of From and To)
#   body-type TYPE CHARSET TRANSFER-ENCODING
#   body TEXT
#   attachment FILE-NAME CONTENT-TYPE TRANSFER-ENCODING SIZE
#   defect TEXT              (what the parser found wrong)
import email
import email.policy
import os
import sys


def escaped(text):
    return str(text).replace("\\", "\\\\").replace("\n", "\\n")


def main():
    path, out_dir = sys.argv[1], sys.argv[2]
    with open(path, "rb") as source:
        message = email.message_from_binary_file(source, policy=email.policy.default)
    lines = []
    for defect in message.defects:
        lines.append("defect\t" + escaped(repr(defect)))
    for name in ("From", "To", "Subject", "Date", "Message-ID", "MIME-Version"):
        value = message.get(name)
        if value is not None:
            lines.append("header\t%s\t%s" % (name, escaped(value)))
    for name in ("From", "To"):
        header = message.get(name)
        if header is None:
            continue
        for address in header.addresses:
            lines.append("address\t%s\t%s\t%s" % (name, escaped(address.display_name), escaped(address.addr_spec)))
    body = message.get_body(preferencelist=("plain",))
    if body is not None:
        lines.append("body-type\t%s\t%s\t%s" % (body.get_content_type(), body.get_content_charset(),
                                               body.get("Content-Transfer-Encoding", "")))
        lines.append("body\t" + escaped(body.get_content()))
    for part in message.iter_attachments():
        name = part.get_filename()
        data = part.get_content()
        with open(os.path.join(out_dir, os.path.basename(name)), "wb") as out:
            out.write(data)
        lines.append("attachment\t%s\t%s\t%s\t%d" % (escaped(name), part.get_content_type(),
                                                     part.get("Content-Transfer-Encoding", ""), len(data)))
        for defect in part.defects:
            lines.append("defect\t" + escaped(repr(defect)))
    sys.stdout.write("".join(line + "\n" for line in lines))


main()
