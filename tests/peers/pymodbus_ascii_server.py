#!/usr/bin/python3
"""A Modbus ASCII server from pymodbus on a serial device, for the channel's tests.

Usage: pymodbus_ascii_server.py DEVICE UNIT

Holding register 40001 + n holds 0x1000 + n and input register 30001 + n holds 0x2000 + n
(n = 0 .. 1999). Prints READY once the device is open and stops when its standard input closes.
"""

import asyncio
import logging
import os
import sys
import threading

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server.async_io import ModbusSerialServer
from pymodbus.transaction import ModbusAsciiFramer


def stop_when_parent_goes():
    sys.stdin.buffer.read()
    os._exit(0)


async def serve(device, unit):
    slave = ModbusSlaveContext(
        hr=ModbusSequentialDataBlock(0, [0x1000 + n for n in range(2000)]),
        ir=ModbusSequentialDataBlock(0, [0x2000 + n for n in range(2000)]),
        zero_mode=True,
    )
    context = ModbusServerContext(slaves={unit: slave}, single=False)
    server = ModbusSerialServer(context, ModbusAsciiFramer, port=device, baudrate=19200,
                                ignore_missing_slaves=True)
    await server.start()
    print("READY", flush=True)
    await server.serve_forever()


def main():
    logging.disable(logging.CRITICAL)
    threading.Thread(target=stop_when_parent_goes, daemon=True).start()
    asyncio.run(serve(sys.argv[1], int(sys.argv[2])))


if __name__ == "__main__":
    main()
