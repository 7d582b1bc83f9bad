#!/usr/bin/python3
"""Checks that a Windows DLL's code never calls through an import slot that
nothing fills.

The DLL's code calls imported functions through slots (`call *slot`). The
loader fills the slots of the import table; a delay-loaded DLL's slots start
out holding the address of a thunk inside the image, which loads the DLL on
the first call and writes the function's address into the slot. A slot of
neither kind holds whatever the file says; a relocated zero there sends the
first call to the image's load offset.

For every slot in the import section that an indirect call or jump reads,
the check demands one of:
  - the slot lies in an import descriptor's address table (the loader fills it);
  - the slot holds a relocated address of code in the image whose first
    instruction names the slot (the delay-load thunk that fills it).
And no relocated pointer anywhere in the image may be zero.

    import_slots.py OBJDUMP DLL     exit status 0 when the DLL passes

OBJDUMP is the target's objdump (it disassembles); pefile reads the rest.
"""
import re
import subprocess
import sys

import pefile

# An indirect call or jump through memory: an absolute slot (32-bit code) or
# a RIP-relative one, whose address objdump gives in the comment (64-bit).
INDIRECT = re.compile(r"^\s*([0-9a-f]+):\s+(?:call|jmp)\s+\*(?:0x([0-9a-f]+)$|-?0x[0-9a-f]+\(%rip\)\s+# 0x([0-9a-f]+))")
INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\s+(.*)$")


def disassemble(objdump, dll):
    """Every instruction's address and text, and the indirect calls' slots."""
    listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", dll], check=True, capture_output=True,
                             text=True).stdout
    instructions, calls = {}, []
    for line in listing.splitlines():
        match = INSTRUCTION.match(line)
        if match:
            instructions[int(match.group(1), 16)] = match.group(2)
        match = INDIRECT.match(line)
        if match:
            calls.append((int(match.group(1), 16), int(match.group(2) or match.group(3), 16)))
    return instructions, calls


def main(objdump, path):
    pe = pefile.PE(path)
    base = pe.OPTIONAL_HEADER.ImageBase
    wide = pe.FILE_HEADER.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"]
    width = 8 if wide else 4

    def word_at(va):
        data = pe.get_data(va - base, width)
        return int.from_bytes(data.ljust(width, b"\0"), "little")

    def code_section(va):
        return any(s.Characteristics & pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_EXECUTE"]
                   and s.VirtualAddress <= va - base < s.VirtualAddress + max(s.Misc_VirtualSize, s.SizeOfRawData)
                   for s in pe.sections)

    import_rva = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]].VirtualAddress
    import_section = pe.get_section_by_rva(import_rva)

    def in_import_section(va):
        return import_section is not None and import_section.contains_rva(va - base)

    loader_filled = {imp.address for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []) for imp in entry.imports}
    relocated = {base + r.rva for block in getattr(pe, "DIRECTORY_ENTRY_BASERELOC", []) for r in block.entries
                 if r.type in (pefile.RELOCATION_TYPE["IMAGE_REL_BASED_HIGHLOW"],
                               pefile.RELOCATION_TYPE["IMAGE_REL_BASED_DIR64"])}
    instructions, calls = disassemble(objdump, path)

    faults = []
    for va in sorted(relocated):
        if word_at(va) == 0:
            faults.append(f"relocated zero at 0x{va:x}: a pointer to nothing, moved by the load offset")

    slots = {}
    for site, slot in calls:
        slots.setdefault(slot, site)
    checked = 0
    for slot, site in sorted(slots.items()):
        if slot in loader_filled:
            checked += 1
            continue
        if not in_import_section(slot):
            continue  # a function pointer variable of the program's own
        checked += 1
        thunk = word_at(slot)
        if thunk == 0:
            if slot not in relocated:  # a relocated zero is reported above
                faults.append(f"slot 0x{slot:x} (called at 0x{site:x}) holds 0 and nothing fills it")
            continue
        first = instructions.get(thunk, "")
        if not code_section(thunk) or f"0x{slot:x}" not in first:
            faults.append(f"slot 0x{slot:x} (called at 0x{site:x}) holds 0x{thunk:x}, "
                          f"not a thunk that fills it ({first or 'no instruction there'})")

    name = path.rsplit("/", 1)[-1]
    if faults:
        for fault in faults:
            print(f"{path}: {fault}")
        return 1
    delayed = checked - sum(1 for slot in slots if slot in loader_filled)
    print(f"{name}: {checked} import slots called, {checked - delayed} filled by the loader, "
          f"{delayed} by delay-load thunks")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
