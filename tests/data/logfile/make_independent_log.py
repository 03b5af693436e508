#!/usr/bin/env python3
"""Writes independent.vml, a log container made byte by byte from the file layout alone.

The program's own writer is not used: every field is packed here from the layout of the container
(little-endian header, section table, framed sections), the configuration block, the notes block and
the data block (all big-endian). Run it from this folder; it rewrites independent.vml. Standard
library only.
"""

import struct
import sys
from datetime import datetime, timezone

MAGIC = b"Tarnix Log File Version 2\x00"


def be16(v):
    return struct.pack(">H", v)


def be32(v):
    return struct.pack(">I", v)


def bef32(v):
    return struct.pack(">f", v)


def bef64(v):
    return struct.pack(">d", v)


def fixed_text(text, units=32):
    """A fixed text field: the UTF-16 units high byte first, zero units up to the field's size."""
    data = text.encode("utf-16-be")
    assert len(data) <= 2 * units
    return data + b"\x00" * (2 * units - len(data))


def guid(text):
    """A GUID in braces as Data1 (u32), Data2 and Data3 (u16), then the eight bytes of Data4."""
    h = text.strip("{}").replace("-", "")
    return be32(int(h[0:8], 16)) + be16(int(h[8:12], 16)) + be16(int(h[12:16], 16)) + bytes.fromhex(h[16:])


def seconds(year, month, day, hour, minute, second):
    return int(datetime(year, month, day, hour, minute, second, tzinfo=timezone.utc).timestamp())


def device_time(secs, fraction=0):
    return be32(secs) + be16(fraction)


def system_time(year, month, day, hour, minute, second, millis=0):
    dow = (datetime(year, month, day).weekday() + 1) % 7  # Sunday = 0
    return b"".join(be16(v) for v in (year, month, dow, day, hour, minute, second, millis))


# --- configuration block ------------------------------------------------------------------------

def tag(name, type_code, value):
    return fixed_text(name) + be16(type_code) + be16(len(value)) + value


def configuration_block():
    tags = [
        tag("MetaVersion", 5, be32(2)),
        tag("DeviceName", 9, "Creek sonde".encode("utf-16-be")),
        tag("DeviceSerialNum", 5, be32(20260203)),
        tag("DeviceTypeId", 3, be16(5)),
        tag("FirmwareRev", 3, be16(301)),
        tag("HardwareRev", 3, be16(2)),
        tag("SiteName", 9, "Creek".encode("utf-16-be")),
        tag("CreatorUserName", 9, "tester".encode("utf-16-be")),
        tag("CreatorComputerName", 9, "BENCH-PC".encode("utf-16-be")),
        tag("ApplicationName", 9, "Velmora".encode("utf-16-be")),
        tag("ApplicationVer", 9, "1.0.0.0".encode("utf-16-be")),
        tag("CreateDateTime", 10, device_time(seconds(2026, 2, 3, 7, 45, 0))),
        tag("LogSetupTimeZone", 9, "UTC".encode("utf-16-be")),
        tag("DeviceAddress", 3, be16(1)),
        tag("LogSetupMemoryUsedPct", 3, be16(40)),
        tag("LogSetupBatteryUsedPct", 3, be16(7)),
    ]
    block = be16(2)  # format version 2: the log GUID follows the name
    block += fixed_text("Creek 3")
    block += guid("{1B2C3D4E-5F60-4718-9A2B-3C4D5E6F7081}")
    block += be16(4096)  # notes size
    block += be16(0)  # option flags: no wrap
    block += be16(2)  # log type: linear average
    block += be16(1)  # configuration mode
    block += device_time(seconds(2026, 2, 3, 8, 0, 0))  # scheduled start
    # duration, log interval (ms), samples averaged, sample interval (s)
    block += be32(86400) + be32(300000) + be16(5) + be16(10)
    channels = [(1, 2), (1, 1), (2, 3)]  # sensor connection, parameter number
    block += be16(1) + be16(len(channels))
    block += b"".join(be16(c) + be16(p) for c, p in channels)
    block += be16(1) + be16(len(tags)) + b"".join(tags)
    return block


# --- notes block --------------------------------------------------------------------------------

def note(secs, note_type, body=b"", fraction=0):
    record = device_time(secs, fraction) + bytes([note_type]) + body
    return bytes([len(record) + 1]) + record


def user_note(secs, subtype, version, payload):
    return note(secs, 0, be16(2) + bytes([subtype, version]) + payload)


def name_field(name):
    return be16(len(name)) + name.encode("utf-16-be")


def notes_block():
    start = seconds(2026, 2, 3, 8, 0, 0)
    download = (be16(7) + be16(40) + system_time(2026, 2, 3, 8, 0, 0) + system_time(2026, 2, 3, 8, 15, 0)
                + name_field("tester"))
    block = note(start - 120, 3)  # device reset
    block += user_note(start + 400, 0, 0, "Cap replaced".encode("utf-16-be"))
    block += note(start + 960, 8, bytes([0xF0, 0x14]))  # log command: stop
    block += user_note(start + 1200, 1, 0, download)
    # A zero length byte ends the walk; what follows it is never read as notes.
    return block + b"\x00\x13\x37\x00"


# --- data block ---------------------------------------------------------------------------------

def data_block():
    site = be16(1) + be16(5) + be32(20260203) + fixed_text("Creek sonde") + be16(0) + fixed_text("Creek")
    site += bef64(0.0) + bef64(0.0) + bef64(0.0)
    assert len(site) == 162
    # sensor type, sensor serial, parameter, unit; the third is a calculated depth without a sensor
    headers = [(3, 20260203, 2, 17), (3, 20260203, 1, 2), (0, 0, 3, 38)]
    row_size = 6 + 5 * len(headers)
    block = site + be16(len(headers)) + be16(row_size)
    block += b"".join(be16(t) + be32(s) + be16(p) + be16(u) for t, s, p, u in headers)
    start = seconds(2026, 2, 3, 8, 0, 0)
    rows = [
        (start, 0, [(10.5, 0), (50.0, 0), (24.25, 0)]),
        (start + 300, 0, [(10.75, 0), (50.5, 0), (24.75, 0)]),
        (start + 600, 32768, [(11.0, 0), (-1.0, 3), (25.25, 0)]),  # half a second past; a sensor error
        (start + 900, 0, [(11.25, 0), (51.5, 0), (0.0, 0)]),
    ]
    for secs, fraction, cells in rows:
        block += device_time(secs, fraction)
        block += b"".join(bef32(v) + bytes([status]) for v, status in cells)
    # A partial row at the end of the section is no row.
    return block + device_time(start + 1200) + b"\x01"


# --- the container ------------------------------------------------------------------------------

def name_bytes(name):
    data = name.encode("utf-16-le") + b"\x00"
    return struct.pack("<I", len(data)) + data


def container():
    created = datetime(2026, 2, 3, 9, 30, 0, tzinfo=timezone.utc)
    filetime = int(created.timestamp()) * 10_000_000 + 116444736000000000
    head_rest = struct.pack("<Q", filetime) + name_bytes("tester") + name_bytes("BENCH-PC")
    cfg, notes, data = configuration_block(), notes_block(), data_block()
    cfg_at = len(MAGIC) + 24 + len(head_rest)
    notes_at = cfg_at + 8 + len(cfg)
    data_at = notes_at + 16 + len(notes)
    out = MAGIC + struct.pack("<QQQ", cfg_at, notes_at, data_at) + head_rest
    out += struct.pack("<Q", len(cfg)) + cfg
    out += b"\x00" * 8 + struct.pack("<Q", len(notes)) + notes
    out += b"\x00" * 8 + struct.pack("<Q", len(data)) + data
    return out


if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else "independent.vml"
    with open(target, "wb") as f:
        f.write(container())
