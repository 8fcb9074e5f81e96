#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# The mail server of the e-mail tests: SMTP on 127.0.0.1 only, on a port
# the system chooses, written to PORT_FILE once the server listens. Each
# message accepted is stored whole in STORE_DIR as N.eml (N counting from
# 1), its envelope recipients one a line in N.rcpt, each file written under
# a temporary name and renamed, so that a reader sees whole files only.
#
#   smtp_server.py STORE_DIR PORT_FILE [--refuse ADDRESS]... [--silent]
#
# --refuse ADDRESS  answers 550 to RCPT TO:<ADDRESS>, as a server does for a
#                   mailbox that does not exist (the message is not taken)
# --silent          takes connections and never answers (not even the
#                   greeting), as a server that has stopped answering
# The server runs until it is ended (SIGTERM).
import argparse
import asyncio
import os
import signal

from aiosmtpd.smtp import SMTP


class Store:
    def __init__(self, directory, refused):
        self.directory = directory
        self.refused = {address.lower() for address in refused}
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refused:
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 2.1.5 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.directory, str(self.count))
        for ending, data in ((".rcpt", "\n".join(envelope.rcpt_tos).encode() + b"\n"),
                             (".eml", envelope.original_content)):
            with open(base + ending + ".part", "wb") as out:
                out.write(data)
            os.rename(base + ending + ".part", base + ending)
        return "250 2.0.0 OK queued as %d" % self.count


async def silent(reader, writer):
    await asyncio.sleep(3600)


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("store")
    parser.add_argument("port_file")
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--silent", action="store_true")
    options = parser.parse_args()
    loop = asyncio.get_running_loop()
    if options.silent:
        server = await asyncio.start_server(silent, "127.0.0.1", 0)
    else:
        handler = Store(options.store, options.refuse)
        server = await loop.create_server(lambda: SMTP(handler, hostname="test.invalid"), "127.0.0.1", 0)
    port = server.sockets[0].getsockname()[1]
    with open(options.port_file + ".part", "w") as out:
        out.write("%d\n" % port)
    os.rename(options.port_file + ".part", options.port_file)
    stop = asyncio.Event()
    loop.add_signal_handler(signal.SIGTERM, stop.set)
    await stop.wait()
    server.close()


asyncio.run(main())
