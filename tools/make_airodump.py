#!/usr/bin/python3
"""Writes the airodump-ng test files under tests/data/airodump/.

A capture of beacons (and a client's data frames) is made with scapy, with
radiotap signal and channel, and airodump-ng itself reads it:

    airodump-ng -r capture.pcap -w NAME --output-format csv,logcsv,kismet

airodump-ng stamps every row with its own clock and has no position
without gpsd, so afterwards this script sets the time and position columns
(and only those) to a fixed drive, so that the files stay the same from run
to run.  Needs the packages aircrack-ng and python3-scapy.

    tools/make_airodump.py [OUTPUT_FOLDER]
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from scapy.all import (Dot11, Dot11Beacon, Dot11Elt, RadioTap, Raw,
                       wrpcap)

# 00-0F-AC suites: the group and pairwise cipher CCMP (4), and the AKMs.
AKM_EAP, AKM_PSK, AKM_SAE, AKM_OWE = 1, 2, 8, 18


def rsn(akms):
    suite = lambda kind: b"\x00\x0f\xac" + bytes([kind])
    return (b"\x01\x00" + suite(4) + b"\x01\x00" + suite(4) +
            bytes([len(akms), 0]) + b"".join(suite(a) for a in akms) +
            b"\x00\x00")


def frequency(channel):
    return 2484 if channel == 14 else (
        2407 + 5 * channel if channel < 14 else 5000 + 5 * channel)


# BSSID, ESSID bytes, channel, AKMs (None: no RSN element), privacy bit,
# the signal of each beacon.
NETWORKS = [
    ("02:00:00:00:00:01", b"HomeNet", 6, [AKM_PSK], True, [-61, -48, -55]),
    ("02:00:00:00:00:02", b"Cafe, Free WiFi", 1, None, False, [-70, -66]),
    ("02:00:00:00:00:03", b"\x00" * 8, 11, [AKM_PSK], True, [-80, -77]),
    ("02:00:00:00:00:04", "Büro".encode(), 36, [AKM_SAE], True, [-58, -52]),
    ("02:00:00:00:00:05", b"caf\xe9\x01", 3, None, True, [-75, -73]),
    ("02:00:00:00:00:06", b" tab\there ", 9, [AKM_PSK, AKM_SAE], True,
     [-67, -64]),
    ("02:00:00:00:00:07", b"Corp", 149, [AKM_EAP], True, [-83, -79]),
    ("02:00:00:00:00:08", b"Enhanced Open", 157, [AKM_OWE], True, [-71, -69]),
    ("02:00:00:00:00:09", b'Say "hi", \\o/', 4, [AKM_PSK], True, [-62, -60]),
]
CLIENT = "02:00:00:00:00:aa"


def beacon(bssid, essid, channel, akms, privacy, dbm):
    radio = RadioTap(present="Flags+Channel+dBm_AntSignal",
                     Flags="", ChannelFrequency=frequency(channel),
                     ChannelFlags="CCK" if channel < 15 else "OFDM",
                     dBm_AntSignal=dbm)
    frame = Dot11(type=0, subtype=8, addr1="ff:ff:ff:ff:ff:ff", addr2=bssid,
                  addr3=bssid)
    body = Dot11Beacon(cap="ESS+privacy" if privacy else "ESS")
    body /= Dot11Elt(ID=0, info=essid)
    body /= Dot11Elt(ID=1, info=b"\x82\x84\x8b\x96\x0c\x12\x18\x24")
    body /= Dot11Elt(ID=3, info=bytes([channel]))
    if akms is not None:
        body /= Dot11Elt(ID=48, info=rsn(akms))
    return radio / frame / body


def data_frame(bssid, dbm, channel):
    radio = RadioTap(present="Flags+Channel+dBm_AntSignal", Flags="",
                     ChannelFrequency=frequency(channel), ChannelFlags="CCK",
                     dBm_AntSignal=dbm)
    # To the distribution system: from the client to its access point.
    frame = Dot11(type=2, subtype=0, FCfield="to-DS", addr1=bssid,
                  addr2=CLIENT, addr3=bssid)
    return radio / frame / Raw(b"\xaa\xaa\x03\x00\x00\x00\x08\x00" + b"x" * 40)


def capture(path):
    packets = []
    start = 1700000000.0
    rounds = max(len(n[5]) for n in NETWORKS)
    for r in range(rounds):
        for bssid, essid, channel, akms, privacy, signals in NETWORKS:
            if r < len(signals):
                p = beacon(bssid, essid, channel, akms, privacy, signals[r])
                p.time = start + r
                packets.append(p)
        for k in range(2):
            p = data_frame(NETWORKS[0][0], -50 - k, 6)
            p.time = start + r + 0.5
            packets.append(p)
    wrpcap(path, packets)


def run_airodump(pcap, prefix):
    with open(os.devnull, "wb") as quiet:
        process = subprocess.Popen(
            ["airodump-ng", "-r", pcap, "-w", prefix, "--output-format",
             "csv,logcsv,kismet", "--write-interval", "1"],
            stdout=quiet, stderr=quiet, stdin=subprocess.DEVNULL)
        time.sleep(4)
        process.send_signal(signal.SIGINT)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


# The drive the time and position columns are set to: local times from
# 2025-03-30 (summer time starts in Europe that night), one second a row.
LOCAL_START = (2025, 3, 29, 14, 0, 0)


def clock(seconds):
    y, mo, d, h, mi, s = LOCAL_START
    total = h * 3600 + mi * 60 + s + seconds
    return "%04d-%02d-%02d %02d:%02d:%02d" % (
        y, mo, d, total // 3600, total // 60 % 60, total % 60)


def ctime_text(seconds):
    y, mo, d, h, mi, s = LOCAL_START
    total = h * 3600 + mi * 60 + s + seconds
    return "Sat Mar 29 %02d:%02d:%02d %04d" % (
        total // 3600, total // 60 % 60, total % 60, y)


def position(row):
    return "%.6f" % (48.137154 + row * 0.0001), "%.6f" % (11.576124 + row * 0.0002)


def set_log_columns(path):
    data = open(path, "rb").read()
    lines = data.split(b"\r\n")
    out = [lines[0]]
    row = 0
    for line in lines[1:]:
        if not line:
            out.append(line)
            continue
        fields = line.split(b",")
        fields[0] = clock(row).encode()
        # UTC from the GPS on every row but the first two: local time is
        # an hour ahead (CET).
        if row >= 2:
            utc = clock(row - 3600)
            fields[1] = utc.encode()
            lat, lon = position(row)
            fields[-5], fields[-4] = lat.encode(), lon.encode()
            fields[-3], fields[-2] = b"4.000", b"5.000"
        else:
            fields[1] = b"1900-01-00 00:00:00"
        out.append(b",".join(fields))
        row += 1
    open(path, "wb").write(b"\r\n".join(out))


def set_csv_columns(path):
    data = open(path, "rb").read()
    stamp = re.compile(rb"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d")
    count = [0]

    def replace(match):
        text = clock(count[0] // 2 * 3 + count[0] % 2 * 2).encode()
        count[0] += 1
        return text

    open(path, "wb").write(stamp.sub(replace, data))


def set_kismet_columns(path):
    data = open(path, "rb").read()
    stamp = re.compile(rb"[A-Z][a-z]{2} [A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d \d{4}")
    count = [0]

    def replace(match):
        text = ctime_text(count[0] // 2 * 3 + count[0] % 2 * 2).encode()
        count[0] += 1
        return text

    data = stamp.sub(replace, data)
    # The best position: the 7th and 6th fields from the end of each row.
    lines = data.split(b"\n")
    for i, line in enumerate(lines[1:], 1):
        fields = line.split(b";")
        if len(fields) < 39:
            continue
        lat, lon = position(i)
        fields[-7], fields[-6] = lat.encode(), lon.encode()
        lines[i] = b";".join(fields)
    open(path, "wb").write(b"\n".join(lines))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "tests", "data", "airodump")
    os.makedirs(target, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        pcap = os.path.join(work, "capture.pcap")
        capture(pcap)
        prefix = os.path.join(work, "drive")
        run_airodump(pcap, prefix)
        made = {
            "drive-01.csv": set_csv_columns,
            "drive-01.log.csv": set_log_columns,
            "drive-01.kismet.csv": set_kismet_columns,
        }
        for name, set_columns in made.items():
            path = os.path.join(work, name)
            if not os.path.exists(path):
                sys.exit("airodump-ng wrote no " + name)
            set_columns(path)
            shutil.copy(path, os.path.join(target, name))
    print("wrote", ", ".join(sorted(made)), "in", target)


if __name__ == "__main__":
    main()
