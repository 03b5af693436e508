#!/usr/bin/env bash
# tryout-settings.sh <folder>: the settings, state and working folders of a try-out in the folder; the
# first time, a user.reg with the default connection (serial port 301, 19200 baud 8E1, RTU, instrument
# address 1) and the working folder in the folder.
set -euo pipefail
tryout=$1
mkdir -p "$tryout/config" "$tryout/state" "$tryout/Velmora Data"
if [[ ! -f "$tryout/config/user.reg" ]]; then
  cat >"$tryout/config/user.reg" <<REG
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Software\\Tarnix\\Velmora]
"WorkingDir"="$tryout/Velmora Data"

[HKEY_CURRENT_USER\\Software\\Tarnix\\Velmora\\Comm]
"Connection Method"=dword:00000001
"Serial Port"=dword:0000012d
"Serial Baud"=dword:00000001
"Data Bits"=dword:00000001
"Parity Bits"=dword:00000000
"Stop Bits"=dword:00000000
"Serial Transmission Mode"=dword:00000000
"Device Address"=dword:00000001
REG
fi
