#!/usr/bin/python3
"""A Modbus/TCP server from pymodbus on 127.0.0.1, for the channel's tests.

Usage: pymodbus_tcp_server.py UNIT

Holding register 40001 + n holds 0x1000 + n and input register 30001 + n holds 0x2000 + n
(n = 0 .. 1999); registers beyond are answered with exception 2. Holding registers 41901 .. 42000
fail inside the server, which answers exception 4. Prints "READY <port>" once it listens and stops
when its standard input closes.
"""

import asyncio
import logging
import os
import sys
import threading

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server.async_io import ModbusTcpServer
from pymodbus.transaction import ModbusSocketFramer

FAILING_FROM = 1900


class FailingBlock(ModbusSequentialDataBlock):
    """Holding registers whose upper part cannot be read."""

    def getValues(self, address, count=1):
        if address + count > FAILING_FROM:
            raise RuntimeError("register store failure")
        return super().getValues(address, count)


def stop_when_parent_goes():
    sys.stdin.buffer.read()
    os._exit(0)


async def serve(unit):
    slave = ModbusSlaveContext(
        hr=FailingBlock(0, [0x1000 + n for n in range(2000)]),
        ir=ModbusSequentialDataBlock(0, [0x2000 + n for n in range(2000)]),
        zero_mode=True,
    )
    context = ModbusServerContext(slaves={unit: slave}, single=False)
    server = ModbusTcpServer(context, ModbusSocketFramer, address=("127.0.0.1", 0),
                             ignore_missing_slaves=True)
    task = asyncio.create_task(server.serve_forever())
    await server.serving
    port = server.server.sockets[0].getsockname()[1]
    print(f"READY {port}", flush=True)
    await task


def main():
    logging.disable(logging.CRITICAL)
    threading.Thread(target=stop_when_parent_goes, daemon=True).start()
    asyncio.run(serve(int(sys.argv[1])))


if __name__ == "__main__":
    main()
