#!/usr/bin/env python3
"""The demo's remote content: announcement, skin packages, catalogue.

  make_demo.py prepare WORK [VERSION]
                                writes WORK/config.json (the announcement
                                publishing VERSION, "0.1" by default) and
                                the packages
  make_demo.py catalogue WORK   once the emulator runs (WORK/ports.json):
                                writes the catalogue, which names the share
                                service's port, and prints the catalogue
                                share's link and access code, one a line

Packages are small zip files of deterministic bytes; the catalogue lists
a share for each, in the format the program reads (GBK):
    <skin id><share link>访问密码<access code><skin id>
"""
import hashlib
import json
import os
import subprocess
import sys
import zipfile

# Skins with packages on the demo share (the demo client has pictures for
# Ahri 0-14, Garen 0-7, Annie 0-6, Alistar 0, Ashe 0-8, Teemo 0).
SKINS = ["Ahri1", "Ahri2", "Ahri3", "Ahri5", "Ahri7", "Ahri10", "Garen1", "Garen2", "Garen7", "Annie1",
         "Annie3", "Annie2", "Ahri6"]
# Packages of these sizes (bytes) instead of about 3 MiB: the end-to-end
# tests count the bytes the host sends for each.
SIZES = {"Ahri1": 2 * 1024 * 1024, "Ahri6": 4 * 1024 * 1024}
# The host refuses the first four requests for one part of this package
# (503), so that part fails every try: the demo shows a download that fails
# for the network, and the same skin used again downloads. (A cut answer
# would no longer do: the next try asks for the rest.) Its answers close
# their connections, so that none is kept alive unthrottled for the slow
# skins.
BROKEN = "Ahri2"
# Slow on purpose, every connection held to a rate: Ahri's skin 3 takes a
# few seconds, to show the progress and leave time for the × that cancels
# a download; Annie's skin 3 (64 KiB/s a connection, about four seconds)
# is the one whose progress the screenshots catch.
SLOW = {"Ahri3": "40000", "Annie3": "65536"}
# Packed by Info-ZIP from a pipe, which writes ZIP64 fields for sizes it was
# not told first: a valid package all the same.
PIPED = "Ahri5"
CATALOGUE_ID, CATALOGUE_CODE = "c0catalogue", "pm4c"


def code_of(skin):
    return hashlib.md5(skin.encode()).hexdigest()[:4]


def share_id(skin):
    return "c0" + skin.lower()


def package(path, skin, size):
    # Incompressible bytes stored in a zip, so the download has real size.
    data = bytearray()
    seed = hashlib.sha256(skin.encode()).digest()
    while len(data) < size:
        seed = hashlib.sha256(seed).digest()
        data += seed
    if skin == PIPED:
        subprocess.run(["zip", "-q", path, "-"], input=bytes(data[:size]), check=True)
        return
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        z.writestr(skin + "/readme.txt", "Pimsor demo package " + skin + "\n")
        z.writestr(skin + "/data.bin", bytes(data[:size]))


def data_size(path, skin):
    try:
        with zipfile.ZipFile(path) as z:
            return z.getinfo(skin + "/data.bin").file_size
    except (zipfile.BadZipFile, KeyError):
        return -1


def prepare(work, version="0.1"):
    root = os.path.join(work, "packages")
    os.makedirs(root, exist_ok=True)
    for i, skin in enumerate(SKINS):
        path = os.path.join(root, skin + ".zip")
        size = SIZES.get(skin, 3 * 1024 * 1024 + 1000 * i)
        if not os.path.exists(path) or (skin in SIZES and data_size(path, skin) != size):
            package(path, skin, size)
    shares = [{"id": CATALOGUE_ID, "code": CATALOGUE_CODE, "file": "catalogue.txt", "name": "skins.txt"}]
    shares += [{"id": share_id(s), "code": code_of(s), "file": s + ".zip"} for s in SKINS]
    config = {"services": {
        "home": {"port": 0},
        "announcement": {"port": 0, "version": version,
                         "content": "欢迎使用 Pimsor助手！\n这是本地演示服务：阿狸、盖伦、安妮的部分皮肤可以下载使用。\n"
                                    "换肤前请先关闭游戏；“删除所有文件”可恢复游戏默认文件。"},
        "share": {"port": 0, "shares": shares},
        "packages": {"port": 0, "root": "packages", "log_sent": True,
                     "file_faults": {BROKEN + ".zip": {"fault": "error_page", "status": "503",
                                                       "over": str(1024 * 1024), "times": "4",
                                                       "framing": "none"},
                                     **{name + ".zip": {"rate": rate} for name, rate in SLOW.items()}}},
    }}
    with open(os.path.join(work, "config.json"), "w", encoding="utf-8") as f:
        json.dump(config, f, ensure_ascii=False, indent=1)


def catalogue(work):
    with open(os.path.join(work, "ports.json")) as f:
        ports = json.load(f)
    base = "http://127.0.0.1:%d/" % ports["share"]
    lines = ["Pimsor 皮肤目录（演示）"]
    # Longer identifiers first: a lookup of Ahri1 must not stop inside Ahri10.
    for skin in sorted(SKINS, key=lambda s: (-len(s), s)):
        lines.append(skin + base + share_id(skin) + "访问密码" + code_of(skin) + skin)
    with open(os.path.join(work, "packages", "catalogue.txt"), "wb") as f:
        f.write("\r\n".join(lines).encode("gbk"))
    print(base + CATALOGUE_ID)
    print(CATALOGUE_CODE)


if __name__ == "__main__":
    {"prepare": prepare, "catalogue": catalogue}[sys.argv[1]](*sys.argv[2:])
