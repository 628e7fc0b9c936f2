#!/usr/bin/env python3
"""Generates the data-type block of db/dbRevisions.sql: tables bn_datatype and bn_adm_definition with their rows.

The rows come from db/bn_datatypes.txt (the data types, their codes and the fields of the constructed types) and
from the stack's name files platform/bacnet-stack/include/bacnet-stack/names/*.def (the named values and bits of
the enumerations and bit strings), which also feed the stack's enumerations and name tables. So the database and
the stack name every value alike.

    gen-bn-datatypes.py            prints the block
    gen-bn-datatypes.py --check    exits 1, with a diff, when db/dbRevisions.sql holds another block
    gen-bn-datatypes.py --update   replaces the block in db/dbRevisions.sql with the generated one
"""

import glob
import os
import re
import sys

import gen_common

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
TYPES_FILE = os.path.join(ROOT, "db", "bn_datatypes.txt")
NAMES_DIR = os.path.join(ROOT, "platform", "bacnet-stack", "include", "bacnet-stack", "names")
DATATYPE_HEADER = os.path.join(ROOT, "ZT_BACnet", "include", "ZT_BACnet", "BACnetDataType.h")
REVISIONS_FILE = os.path.join(ROOT, "db", "dbRevisions.sql")

# The date line that opens the block in the revision script.
BLOCK_DATE = "2026-12-16 06:10:00"

# The CSML base types (numbers of the markup writer), stored as the element type of a definition row.
BASE_TYPES = [
    "Null", "Boolean", "Unsigned", "Integer", "Real", "Double", "OctetString", "String", "BitString",
    "Enumerated", "Date", "Time", "ObjectIdentifier", "DatePattern", "DateTime", "DateTimePattern",
    "TimePattern", "StringSet", "Object", "Interface", "Composition", "List", "Sequence", "Array",
    "SequenceOf", "Choice", "Any", "Link", "Collection", "Tag", "ObjectIdentifierPattern", "WeekNDay",
    "NamedValues", "MemberTypeDefinition", "Choices", "NamedBits", "Bit",
]
BASE = {name: number for number, name in enumerate(BASE_TYPES)}

# How the named values of an enumeration and the named bits of a bit string are laid out: the type's node, one
# group node below it, the members below the group.
LIST_KINDS = {
    "enumerated": ("Enumerated", "NamedValues", "Unsigned"),
    "bitstring": ("BitString", "NamedBits", "Bit"),
}

NAME_LINE = re.compile(r'^BACNET_NAME\(\s*(\w+)\s*,\s*(\d+)\s*,\s*"([^"\\]*)"\s*\)\s*$')
FIELD_LINE = re.compile(r"^(?:\[(\d+)\]\s+)?(\S+)\s+(\w+)(?:\s+([A-Za-z]\w*))?(?:\s+(-?\d+)\.\.(-?\d+))?$")


class SeedError(gen_common.GenError):
    pass


def read_names(file_name, used):
    """The (number, name) entries of a name file, in file order."""
    path = os.path.join(NAMES_DIR, file_name)
    if not os.path.isfile(path):
        raise SeedError("no name file %s" % path)
    used.add(file_name)
    entries = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("//"):
                continue
            match = NAME_LINE.match(line)
            if not match:
                raise SeedError("%s:%d: not a BACNET_NAME line: %s" % (file_name, number, line))
            entries.append((int(match.group(2)), match.group(3)))
    return entries


class Node:
    """One row of bn_adm_definition before it has an id."""

    def __init__(self, base, name, value=None, member_type=None, minimum=None, maximum=None, context_tag=None):
        if base not in BASE:
            raise SeedError("unknown base type %s" % base)
        self.base = BASE[base]
        self.name = name
        self.value = value
        self.member_type = member_type
        self.minimum = minimum
        self.maximum = maximum
        self.context_tag = context_tag
        self.children = []


def parse_types():
    """Reads the data-type file: the names of the primitives and the list of (code, name, root node)."""
    primitives = []
    types = []
    used_name_files = set()
    stack = []  # (indent, node) of the fields that further fields may nest in
    with open(TYPES_FILE, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for number, raw in enumerate(lines, 1):
        text = raw.split("#", 1)[0].rstrip()
        if not text.strip():
            continue
        where = "%s:%d" % (os.path.relpath(TYPES_FILE, ROOT), number)
        indent = len(text) - len(text.lstrip(" "))
        words = text.split()
        if indent == 0:
            stack = []
            if words[0] == "primitives" and len(words) == 2:
                primitives = read_names(words[1], used_name_files)
                continue
            if len(words) < 3 or not words[0].isdigit():
                raise SeedError("%s: expected CODE KIND NAME ..." % where)
            code, kind, name = int(words[0]), words[1], words[2]
            if kind in LIST_KINDS:
                if len(words) != 4:
                    raise SeedError("%s: expected CODE %s NAME FILE" % (where, kind))
                type_base, group_base, member_base = LIST_KINDS[kind]
                root = Node(type_base, name)
                group = Node(group_base, "")
                root.children.append(group)
                for value, member in read_names(words[3], used_name_files):
                    group.children.append(Node(member_base, member, value=value))
            else:
                if len(words) != 3:
                    raise SeedError("%s: expected CODE BASE NAME" % where)
                root = Node(kind, name)
                stack = [(0, root)]
            types.append((code, name, root))
            continue
        if indent % 4 or not stack:
            raise SeedError("%s: a field must follow a constructed type, indented by multiples of four" % where)
        match = FIELD_LINE.match(text.strip())
        if not match:
            raise SeedError("%s: expected [TAG] FIELD BASE [TYPE] [MIN..MAX]" % where)
        tag, field, base, member_type, minimum, maximum = match.groups()
        while stack and stack[-1][0] >= indent:
            stack.pop()
        if not stack or stack[-1][0] != indent - 4:
            raise SeedError("%s: field indented too far" % where)
        node = Node(base, "" if field == "-" else field, member_type=member_type, minimum=minimum, maximum=maximum,
                    context_tag=None if tag is None else int(tag))
        stack[-1][1].children.append(node)
        stack.append((indent, node))

    unused = sorted(set(os.path.basename(p) for p in glob.glob(os.path.join(NAMES_DIR, "*.def"))) - used_name_files)
    if unused:
        raise SeedError("name files without a data type in %s: %s" % (TYPES_FILE, ", ".join(unused)))
    return primitives, types


def check_types(primitives, types):
    codes = [code for code, _, _ in types]
    duplicates = sorted(set(c for c in codes if codes.count(c) > 1))
    if duplicates:
        raise SeedError("data-type codes used twice: %s" % duplicates)
    if any(code < 1000 for code in codes):
        raise SeedError("codes below 1000 are the application tags")
    # The data model names the constructed types it builds itself; each must be in the table.
    with open(DATATYPE_HEADER, encoding="utf-8") as f:
        header_codes = set(int(c) for c in re.findall(r"\bBACNET_DT_\w+\s*=\s*(\d+)", f.read()))
    missing = sorted(c for c in header_codes if c >= 1000 and c not in codes)
    if missing:
        raise SeedError("codes of BACnetDataType.h missing from %s: %s" % (TYPES_FILE, missing))

    # The .defs resource finds a definition by a name that only it may carry.
    top_names = [name for _, name, _ in types]
    other_names = set()

    def collect(node):
        tags = [c.context_tag for c in node.children if c.context_tag is not None]
        if len(tags) != len(set(tags)):
            raise SeedError("context tags used twice below %s" % node.name)
        for child in node.children:
            other_names.add(child.name)
            collect(child)

    for _, _, root in types:
        collect(root)
    clashes = sorted(set(n for n in top_names if top_names.count(n) > 1 or n in other_names))
    if clashes:
        raise SeedError("data-type names that are not unique: %s" % clashes)
    primitive_names = [name for _, name in primitives]
    if set(primitive_names) & set(top_names):
        raise SeedError("a constructed type carries the name of a primitive")


def sql_text(text):
    return "NULL" if text is None else "'" + text.replace("'", "''") + "'"


def sql_number(number):
    return "NULL" if number is None else str(int(number))


def generate():
    primitives, types = parse_types()
    check_types(primitives, types)

    out = []
    out.append(BLOCK_DATE)
    out.append("-- BACnet data types: the data-type table that property descriptions name by id_bn_datatype, and the")
    out.append("-- definition trees from which the markup writer names enumeration values, bits and the fields of")
    out.append("-- constructed types. Generated by scripts/gen-bn-datatypes.py from db/bn_datatypes.txt and the stack's")
    out.append("-- name files: edit those and run the script with --update, never this block.")
    out.append("")
    out.append("-- Codes 0 to 12 are the application tags; constructed types, enumerations and bit strings from 1000 on.")
    out.append("CREATE TABLE bn_datatype (")
    out.append("\tid_bn_datatype INTEGER NOT NULL PRIMARY KEY,")
    out.append("\tname TEXT NOT NULL UNIQUE")
    out.append(");")
    out.append("")
    out.append("-- A forest of definitions in depth-first order of id_bn_adm_definition: the node of a data type is its")
    out.append("-- own parent and carries id_bn_datatype; below it the fields of a constructed type (with context_tag),")
    out.append("-- or one group node whose children are the named values or bits of an enumeration or bit string (with")
    out.append("-- value). id_bn_adm_element_type is the CSML base type of the node. value and context_tag are numbers,")
    out.append("-- so that a range of them can be selected.")
    out.append("CREATE TABLE bn_adm_definition (")
    out.append("\tid_bn_adm_definition INTEGER PRIMARY KEY AUTOINCREMENT,")
    out.append("\tid_bn_adm_element_type INTEGER NOT NULL,")
    out.append("\tname TEXT NOT NULL DEFAULT '',")
    out.append("\tvalue NUMERIC,")
    out.append("\tmember_type_name TEXT,")
    out.append("\tminimum TEXT,")
    out.append("\tmaximum TEXT,")
    out.append("\tcontext_tag INTEGER,")
    out.append("\tproperty_identifier TEXT,")
    out.append("\tminimum_size TEXT,")
    out.append("\tmaximum_size TEXT,")
    out.append("\twritable TEXT,")
    out.append("\tdescription TEXT,")
    out.append("\tparent INTEGER NOT NULL REFERENCES bn_adm_definition (id_bn_adm_definition),")
    out.append("\tid_bn_datatype INTEGER REFERENCES bn_datatype (id_bn_datatype)")
    out.append(");")
    out.append("CREATE INDEX bn_adm_definition_parent ON bn_adm_definition (parent);")
    out.append("CREATE INDEX bn_adm_definition_datatype ON bn_adm_definition (id_bn_datatype);")
    out.append("")

    rows = [(number, name) for number, name in primitives] + [(code, name) for code, name, _ in sorted(types)]
    out.append("INSERT INTO bn_datatype (id_bn_datatype, name) VALUES")
    out.append(",\n".join("\t(%d, %s)" % (code, sql_text(name)) for code, name in rows) + ";")

    next_id = 1
    for code, name, root in types:
        tree = []

        def emit(node, parent_id, datatype):
            nonlocal next_id
            node_id = next_id
            next_id += 1
            tree.append("\t(%d, %d, %s, %d, %s, %s, %s, %s, %s, %s)" % (
                node_id, node_id if parent_id is None else parent_id, sql_number(datatype), node.base,
                sql_text(node.name), sql_number(node.value), sql_text(node.member_type), sql_text(node.minimum),
                sql_text(node.maximum), sql_number(node.context_tag)))
            for child in node.children:
                emit(child, node_id, None)

        emit(root, None, code)
        out.append("")
        out.append("-- %d %s" % (code, name))
        out.append("INSERT INTO bn_adm_definition (id_bn_adm_definition, parent, id_bn_datatype, "
                   "id_bn_adm_element_type, name, value, member_type_name, minimum, maximum, context_tag) VALUES")
        out.append(",\n".join(tree) + ";")
    return "\n".join(out) + "\n"


def find_block(text, date=BLOCK_DATE):
    """The start and end offsets of the block of the date in the revision script, or None."""
    # The first line of the script is its revision, not a block.
    starts = [m for m in re.finditer(r"^" + re.escape(date) + r"[ \t]*$", text, re.M) if m.start() > 0]
    if len(starts) != 1:
        return None
    match = starts[0]
    following = re.search(r"^2\d{3}-\d\d-\d\d \d\d:\d\d:\d\d", text[match.end():], re.M)
    end = match.end() + following.start() if following else len(text)
    return match.start(), end


def run(argv, tool, doc, generate_text, find_span, what, whole_block):
    """The command line of the seed generators (gen_common.main): the generated text stands in the span of
    db/dbRevisions.sql that find_span(script) returns (None: the span is missing). A whole block gets the blank
    line that separates it from a following block."""
    def generate():
        text = generate_text()

        def wanted(script):
            span = None if script is None else find_span(script)
            if span is None:
                raise SeedError("no %s in %s" % (what, REVISIONS_FILE))
            generated = text + "\n" if whole_block and span[1] < len(script) else text
            return script[:span[0]] + generated + script[span[1]:]

        return text, [(REVISIONS_FILE, wanted)]

    return gen_common.main(argv, tool, doc, generate)


def main(argv):
    return run(argv, "gen-bn-datatypes", __doc__, generate, find_block, "block %s" % BLOCK_DATE, True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
