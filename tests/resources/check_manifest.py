#!/usr/bin/env python3
"""Checks the application manifest resources/vedurazaravaza.manifest.

Usage: check_manifest.py MANIFEST
       check_manifest.py --self-test MANIFEST

The manifest must be well-formed UTF-8 XML that declares UTF-8, with root
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0"> and:
- assemblyIdentity: version "1.0.0.0", processorArchitecture "*",
  name "CompanyName.ProductName.YourApp", type "win32" (no other attributes);
- description "Your application description here.";
- dependency/dependentAssembly/assemblyIdentity: type "win32",
  name "Microsoft.Windows.Common-Controls", version "6.0.0.0",
  processorArchitecture "*", publicKeyToken "6595b64144ccf1df", language "*";
- trustInfo/security/requestedPrivileges/requestedExecutionLevel:
  level "asInvoker", uiAccess "false".

--self-test changes each required value in turn and requires the checker to
reject every changed copy, then checks the real file.
"""

import re
import sys
import xml.etree.ElementTree as ET

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
# Windows accepts trustInfo in either of these namespaces.
TRUST_NS = ("urn:schemas-microsoft-com:asm.v3", "urn:schemas-microsoft-com:asm.v2")

IDENTITY = {
    "version": "1.0.0.0",
    "processorArchitecture": "*",
    "name": "CompanyName.ProductName.YourApp",
    "type": "win32",
}
DESCRIPTION = "Your application description here."
COMMON_CONTROLS = {
    "type": "win32",
    "name": "Microsoft.Windows.Common-Controls",
    "version": "6.0.0.0",
    "processorArchitecture": "*",
    "publicKeyToken": "6595b64144ccf1df",
    "language": "*",
}
EXECUTION_LEVEL = {"level": "asInvoker", "uiAccess": "false"}


def q(ns, tag):
    return f"{{{ns}}}{tag}"


def check(blob):
    problems = []
    try:
        text = blob.decode("utf-8")
    except UnicodeDecodeError as e:
        return [f"not UTF-8: {e}"]
    if text.startswith("\ufeff"):
        text = text[1:]
    decl = re.match(r'<\?xml[^>]*encoding="([^"]+)"', text)
    if not decl or decl.group(1).upper() != "UTF-8":
        problems.append("XML declaration does not say encoding=\"UTF-8\"")
    try:
        root = ET.fromstring(blob)
    except ET.ParseError as e:
        return problems + [f"not well-formed XML: {e}"]

    if root.tag != q(ASM_V1, "assembly"):
        problems.append(f"root element is {root.tag}, expected "
                        f"{q(ASM_V1, 'assembly')}")
    if root.get("manifestVersion") != "1.0":
        problems.append("assembly manifestVersion is not \"1.0\"")

    def attrs_exactly(elem, wanted, where):
        if elem is None:
            problems.append(f"{where}: element missing")
            return
        got = dict(elem.attrib)
        if got != wanted:
            for k, v in wanted.items():
                if got.get(k) != v:
                    problems.append(f"{where}: {k}={got.get(k)!r}, "
                                    f"expected {v!r}")
            for k in sorted(set(got) - set(wanted)):
                problems.append(f"{where}: unexpected attribute {k}")

    idents = root.findall(q(ASM_V1, "assemblyIdentity"))
    if len(idents) != 1:
        problems.append(f"{len(idents)} top-level assemblyIdentity elements, "
                        "expected 1")
    attrs_exactly(idents[0] if idents else None, IDENTITY, "assemblyIdentity")

    desc = root.findall(q(ASM_V1, "description"))
    if len(desc) != 1 or (desc[0].text or "") != DESCRIPTION:
        problems.append(f"description is "
                        f"{[d.text for d in desc]!r}, expected "
                        f"[{DESCRIPTION!r}]")

    deps = root.findall(f"{q(ASM_V1, 'dependency')}/"
                        f"{q(ASM_V1, 'dependentAssembly')}/"
                        f"{q(ASM_V1, 'assemblyIdentity')}")
    cc = [d for d in deps
          if d.get("name") == "Microsoft.Windows.Common-Controls"]
    if len(cc) != 1:
        problems.append(f"{len(cc)} dependencies on "
                        "Microsoft.Windows.Common-Controls, expected 1")
    attrs_exactly(cc[0] if cc else None, COMMON_CONTROLS,
                  "Common-Controls dependency")
    if len(deps) != len(cc):
        problems.append(f"{len(deps) - len(cc)} unexpected other dependencies")

    levels = []
    for ns in TRUST_NS:
        levels += root.findall(f"{q(ns, 'trustInfo')}/{q(ns, 'security')}/"
                               f"{q(ns, 'requestedPrivileges')}/"
                               f"{q(ns, 'requestedExecutionLevel')}")
    if len(levels) != 1:
        problems.append(f"{len(levels)} requestedExecutionLevel elements "
                        "under trustInfo/security/requestedPrivileges, "
                        "expected 1")
    attrs_exactly(levels[0] if levels else None, EXECUTION_LEVEL,
                  "requestedExecutionLevel")
    return problems


def self_test(blob):
    text = blob.decode("utf-8")
    mutations = [
        ('version="1.0.0.0" processorArchitecture="*" name="CompanyName',
         'version="1.0.0.1" processorArchitecture="*" name="CompanyName'),
        ('"CompanyName.ProductName.YourApp"', '"CompanyName.ProductName.MyApp"'),
        ('Your application description here.', 'Your application description here'),
        ('"6595b64144ccf1df"', '"6595b64144ccf1de"'),
        ('version="6.0.0.0"', 'version="5.82.0.0"'),
        ('language="*"', 'language="en-us"'),
        ('"asInvoker"', '"requireAdministrator"'),
        ('uiAccess="false"', 'uiAccess="true"'),
        ('</assembly>', '</assembly'),
        ('encoding="UTF-8"', 'encoding="UTF-16"'),
        ('Microsoft.Windows.Common-Controls', 'Microsoft.Windows.CommonControls'),
    ]
    failures = 0
    for old, new in mutations:
        if text.count(old) != 1:
            print(f"self-test: cannot apply mutation, {old!r} occurs "
                  f"{text.count(old)} times")
            failures += 1
            continue
        problems = check(text.replace(old, new).encode("utf-8"))
        if problems:
            print(f"self-test: rejected {new!r}: {problems[0]}")
        else:
            print(f"self-test: FAILED to reject {new!r}")
            failures += 1
    return failures


def main(argv):
    args = argv[1:]
    selftest = bool(args) and args[0] == "--self-test"
    if selftest:
        args = args[1:]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    with open(args[0], "rb") as f:
        blob = f.read()
    if selftest and self_test(blob):
        print("FAIL: the checker accepted a changed manifest")
        return 1
    problems = check(blob)
    for p in problems:
        print(f"FAIL: {p}")
    if problems:
        return 1
    print(f"OK: {args[0]} is well-formed UTF-8 XML with the required "
          "identity, description, Common-Controls 6 dependency and "
          "asInvoker execution level")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
