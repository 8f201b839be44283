#!/usr/bin/env python3
"""Writes a project file the way another station would: Windows separators,
a sibling folder reached through "..", an absolute path, a data file that is
missing, one item held by two folders and one item without the "multipleFiles"
flag. Independent of the code under test.

usage: write_project.py <work folder>
"""
import json
import os
import sys

work = sys.argv[1]
project_dir = os.path.join(work, "proj")
for sub in ("proj/raw", "models", "abs"):
    os.makedirs(os.path.join(work, sub), exist_ok=True)
for name in ("proj/clip.mp4", "proj/raw/a.jpg", "proj/raw/b.jpg", "models/gem.osgb", "abs/x.stl"):
    with open(os.path.join(work, name), "w") as f:
        f.write("data\n")

COLLECTION = "com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0"


def proxy(name, ident, path=None, paths=None, flagged=True):
    item = {"serid": "com.velquor.vk.CDataProxyFormat/1.0", "name": name, "id": ident}
    if flagged:
        item["multipleFiles"] = paths is not None
    if paths is not None:
        item["paths"] = paths
    else:
        item["path"] = path
    return item


def folder(name, data, folders=()):
    return {"serid": "com.velquor.vk.CDataFolderFormat/1.0", "name": name, "data": data,
            "folders": {"serid": COLLECTION, "Values": list(folders)}}


absolute = os.path.join(work, "abs", "x.stl")
shared = proxy("Shared clip", 0, "clip.mp4")
project = {
    "serid": "com.velquor.vk.CCaseFileFormat/1.0",
    "name": "Stone 12",
    "data": [shared, proxy("Gone", 1, "gone.mp4"), proxy("Model", 2, "..\\models\\gem.osgb")],
    "folders": {"serid": COLLECTION, "Values": [
        folder("Raw", [proxy("Pair", 3, paths=["raw\\a.jpg", "raw\\b.jpg"]), shared,
                       # Without the flag: an item of one file.
                       proxy("Scan", 4, absolute, flagged=False)]),
        # The same file under another number and another spelling.
        folder("Again", [proxy("Clip again", 5, ".\\raw\\..\\clip.mp4")]),
    ]},
    "links": {"serid": COLLECTION, "Values": [
        {"serid": "com.velquor.vk.CDataLinkFormat/1.0", "links": [0, 2]},
        {"serid": "com.velquor.vk.CDataLinkFormat/1.0", "links": [1, 4]},
    ]},
}
with open(os.path.join(project_dir, "case.qvlprj"), "w") as f:
    json.dump({"FormatVer": "1.0", "Data": {"data": project}}, f, indent=1)
