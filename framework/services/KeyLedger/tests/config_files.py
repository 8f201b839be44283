#!/usr/bin/env python3
"""Settings files made with xml.etree, independently of the store, and a
reader of what the store wrote.

    config_files.py make DIR    writes the cases into DIR; for the nameless
                                cases also <case>.pos: "row column" (1-based)
                                of the element whose start tag the store must
                                report, as expat sees it
    config_files.py dump FILE   prints every key as path<TAB>attr<TAB>value,
                                sorted, with characters below 0x20 as \\xNN
"""
import os
import sys
import xml.etree.ElementTree as ET
import xml.parsers.expat

SPECIAL = "Fish & Chips <\"quoted\"> 'single'"


def tree(root_name="config", version="1.0"):
    root = ET.Element(root_name)
    if version is not None:
        root.set("version", version)
    return root


def section(parent, name):
    s = ET.SubElement(parent, "section")
    if name is not None:
        s.set("name", name)
    return s


def key(parent, name, **attrs):
    k = ET.SubElement(parent, "key")
    if name is not None:
        k.set("name", name)
    for a, v in attrs.items():
        k.set("default" if a == "default_" else a, v)
    return k


def write(root, path, declaration=True, indent=False):
    if indent:
        ET.indent(root, space="  ")
    ET.ElementTree(root).write(path, encoding="utf-8", xml_declaration=declaration)


def element_position(path, tag, name_missing):
    """Row and column (both from 1) of the first <tag> whose name attribute
    is missing, or of the parent element that holds the first nameless key."""
    parser = xml.parsers.expat.ParserCreate()
    stack = []
    found = []

    def start(name, attrs):
        pos = (parser.CurrentLineNumber, parser.CurrentColumnNumber + 1)
        if not found and name == tag and "name" not in attrs:
            found.append(pos if tag == "section" else stack[-1])
        stack.append(pos)

    def end(name):
        stack.pop()

    parser.StartElementHandler = start
    parser.EndElementHandler = end
    with open(path, "rb") as f:
        parser.ParseFile(f)
    return found[0]


def make(d):
    # Escapes, a key directly under the root, nesting, merged sections and a
    # later duplicate key; extra elements and attributes that are ignored.
    root = tree("settings", "1.5")
    key(root, "TopLevel", value="root value")
    gui = section(root, "GUI")
    geo = section(gui, "Geometry")
    key(geo, "State", value=SPECIAL, min="0", max="100", default_="50")
    key(geo, "Tabs", value="a\tb\nc")
    key(gui, "Dup", value="first")
    key(gui, "Dup", value="second", extra="ignored")
    ET.SubElement(gui, "comment").text = "ignored"
    again = section(root, "GUI")
    key(again, "Merged", value="yes")
    key(section(root, "Numbers"), "Int", value="12abc", min="10", max="5")
    num = root.find("section[@name='Numbers']")
    key(num, "Word", value="abc")
    key(num, "Double", value=" -2.5e1x", min="-10", max="10")
    key(num, "OnlyDefault", default_="7")
    key(num, "EmptyValue", value="")
    for text in ("true", "false", "True", "1", "yes"):
        key(num, "Bool_" + text, value=text)
    key(section(root, "Unicode"), "Name", value="Smaragd \u00e9\u00e8 \u2713")
    write(root, os.path.join(d, "mixed.xml"))

    for version in ("1.5", "1.1", "2.0", "1", None, " 1.2extra"):
        root = tree("config", version)
        key(section(root, "V"), "K", value=str(version))
        label = "none" if version is None else version.strip().replace(".", "_")
        write(root, os.path.join(d, "version_%s.xml" % label), declaration=False)

    root = tree()
    sec = section(root, "Outer")
    key(sec, "First", value="1")
    key(sec, None, value="nameless")
    key(sec, "After", value="2")
    write(root, os.path.join(d, "nameless_key.xml"), indent=True)
    root = tree()
    key(root, "Kept", value="1")
    outer = section(root, "Outer")
    key(outer, "Inside", value="2")
    section(outer, None)
    write(root, os.path.join(d, "nameless_section.xml"), indent=True)
    for case, tag in (("nameless_key", "key"), ("nameless_section", "section")):
        path = os.path.join(d, case + ".xml")
        row, col = element_position(path, tag, True)
        with open(os.path.join(d, case + ".pos"), "w") as f:
            f.write("%d %d\n" % (row, col))

    with open(os.path.join(d, "broken.xml"), "w") as f:
        f.write('<config version="1.0"><section name="A"><key name="x" value="1"></section>')
    with open(os.path.join(d, "no_root.xml"), "w") as f:
        f.write('<?xml version="1.0"?>\n<!-- nothing else -->\n')


def dump(path):
    root = ET.parse(path).getroot()
    out = []

    def walk(element, prefix):
        for child in element:
            if child.tag == "key":
                for attr in ("value", "min", "max", "default"):
                    if attr in child.attrib:
                        out.append("%s\t%s\t%s" % (prefix + child.get("name"), attr, child.get(attr)))
            elif child.tag == "section":
                walk(child, prefix + child.get("name") + "\\")
            else:
                raise AssertionError("unexpected element " + child.tag)

    walk(root, "")
    for line in sorted(out):
        print("".join("\\x%02X" % ord(c) if ord(c) < 0x20 and c != "\t" else c for c in line))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        make(sys.argv[2])
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "dump":
        dump(sys.argv[2])
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
