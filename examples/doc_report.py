"""The reports' one way into a document: a block of lines between two marks, put in place of the last one."""

import re


def write_block(path, begin, end, lines):
    """Puts begin, the lines and end in place of what stands between the marks in the file (or at its end)."""
    with open(path) as f:
        doc = f.read()
    block = "\n".join([begin, *lines, end])
    if begin in doc:
        doc = re.sub(re.escape(begin) + ".*?" + re.escape(end), lambda _: block, doc, flags=re.S)
    else:
        doc = doc.rstrip("\n") + "\n\n" + block + "\n"
    with open(path, "w") as f:
        f.write(doc)
